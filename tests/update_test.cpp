// The update check, download and installation against a real release server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "release_stand.h"
#include "shell/update.h"
#include "shell/update_pruefung.h"
#include "updater/updater.h"

namespace orvel::shell {
namespace {

namespace fs = std::filesystem;
using test::lesen;
using test::schreiben;

// The members depend on their order of declaration: `tmp` comes first because app, key, server and
// program path are built from its folder, and it goes last, when nothing uses the folder any more.
// The constructor body runs once they all stand, so it can already ask the server for a URL and
// the key for its public half.
class Update : public ::testing::Test {
 protected:
  Update() {
    fs::create_directories(programm.parent_path());
    schreiben(programm, alt);
    // 0751 is an unlikely default, so an installation that set a mode of its own instead of
    // keeping this one would show.
    fs::permissions(programm, fs::perms(0751));
    e.endpoints = {server.url("/desktop/latest.json")};
    e.pubkey = schluessel.pubkey();
    e.aktuelle_version = "1.0.1";
    e.programm = programm;
    e.argumente = {programm.string()};
    e.http.ca_pem = lesen(test::quelle() / "demo" / "tls" / "zertifikat.pem");
    // Settings and app have to name the same file; otherwise TestApp would keep its default path
    // under /opt.
    app.programm = programm;
  }

  // Puts a release file and its manifest on the server; `aendern` may edit
  // the manifest before it is written.
  void veroeffentlichen(const std::string& version, const std::string& inhalt,
                        std::string kommentar = "", const std::string& extra = "",
                        const std::string& url_zusatz = "") {
    // The file is written before it is signed, since the signature is made from the file on disk.
    // `url_zusatz` changes the announced URL alone: with "-fehlt" the manifest points at a name
    // that was not written here, while the signature still belongs to `orvel-desktop`.
    const fs::path datei = server.releases / "orvel-desktop";
    schreiben(datei, inhalt);
    // An empty comment stands for the matching one, "version:1.0.2" for 1.0.2. A test that wants a
    // mismatch passes its own.
    if (kommentar.empty()) kommentar = "version:" + version;
    const std::string sig = schluessel.signieren(datei, kommentar);
    // The JSON is joined by hand: `extra` lands directly before "platforms", so a non-empty one
    // must bring its own trailing comma.
    manifest("{\"version\":\"" + version +
             "\",\"notes\":\"neu\",\"pub_date\":\"2026-12-17T10:00:00Z\"," + extra +
             "\"platforms\":{\"linux-x86_64\":{\"url\":\"" +
             server.url("/desktop/orvel-desktop" + url_zusatz) + "\",\"signature\":\"" + sig +
             "\"}}}");
  }
  void manifest(const std::string& json) { schreiben(server.releases / "latest.json", json); }

  // A new updater is set up from `e` on each call, so a test can change endpoints or limits
  // between two checks. The result has two layers: the outer one tells whether the check worked,
  // the inner one whether there is a version to offer.
  std::expected<std::optional<updater::Update>, std::string> pruefen() {
    return updater::Updater::einrichten(e)->pruefen();
  }
  // A failed check is passed on as the installation's error, so a test can compare either kind in
  // one place. The server must offer a newer version here, because the inner optional is
  // dereferenced without asking.
  std::expected<updater::Installation, std::string> installieren() {
    auto u = updater::Updater::einrichten(e);
    auto gefunden = u->pruefen();
    if (!gefunden) return std::unexpected(gefunden.error());
    return u->laden_und_installieren(**gefunden, {}, {});
  }

  test::TempOrdner tmp;
  test::TestApp app{tmp.pfad()};
  test::Schluessel schluessel{tmp.pfad()};
  test::ReleaseServer server{tmp.pfad()};
  fs::path programm = tmp.pfad() / "bin" / "orvel-desktop";
  // Bare names in a set, so the order in which the system lists the folder does not matter and a
  // temporary file left behind fails the comparison.
  std::set<std::string> dateien() const {
    std::set<std::string> namen;
    for (const auto& d : fs::directory_iterator(programm.parent_path()))
      namen.insert(d.path().filename().string());
    return namen;
  }
  // The literal is split because a hex escape takes in as many hex digits as follow: in one piece,
  // the E of ELF would be read as part of \x7F.
  std::string alt =
      "\x7F"
      "ELF alt";
  // A real program of this machine, padded as a large release would be.
  std::string neu = lesen("/bin/true") + std::string(300'000, 'n');
  updater::Einstellungen e;
  Zustand zustand;
};

TEST_F(Update, PruefTabelle) {
  veroeffentlichen("1.0.2", neu);
  const auto gefunden = pruefen();
  ASSERT_TRUE(gefunden && *gefunden) << (gefunden ? "" : gefunden.error());
  EXPECT_EQ((*gefunden)->version, "1.0.2");
  EXPECT_EQ((*gefunden)->notes, "neu");

  struct Fall {
    std::string version;
    bool angeboten;
  };
  // Measured against the running 1.0.1: a pre-release of it counts as older, so 1.0.1-rc.1 is not
  // offered, while 1.0.2-rc.1 is. Build metadata does count here, although semantic versioning
  // leaves it out of precedence: 1.0.1+1 is newer than 1.0.1.
  for (const Fall& f : std::vector<Fall>{{"1.0.1", false},
                                         {"1.0.0", false},
                                         {"1.0.1-rc.1", false},
                                         {"1.0.1+1", true},
                                         {"1.0.2-rc.1", true},
                                         {"vv2.0.0", true}}) {
    veroeffentlichen(f.version, neu, "version:" + std::string(updater::ohne_v(f.version)));
    const auto r = pruefen();
    // Having nothing to offer is a success with an empty optional, so the outer layer must hold
    // before the inner one is compared.
    ASSERT_TRUE(r) << f.version << ": " << r.error();
    EXPECT_EQ(r->has_value(), f.angeboten) << f.version;
    if (f.angeboten) {
      EXPECT_EQ((*r)->version, updater::ohne_v(f.version));
    }
  }
}

TEST_F(Update, AntwortenDesServers) {
  veroeffentlichen("1.0.2", neu);
  // The second endpoint would offer 1.0.2, so an empty result shows that 204 ended the search.
  e.endpoints = {server.url("/status/204"), server.url("/desktop/latest.json")};
  EXPECT_FALSE(pruefen()->has_value()) << "204: no update, nothing else asked";

  e.endpoints = {server.url("/status/404")};
  EXPECT_EQ(pruefen().error(), "Could not fetch a valid release JSON from the remote");

  // The counterpart to 204: a server error does not end the search, and the next endpoint's 1.0.2
  // is found.
  e.endpoints = {server.url("/status/500"), server.url("/desktop/latest.json")};
  EXPECT_TRUE(pruefen()->has_value());

  e.endpoints = {"https://updates.dashboard.localhost:1/desktop/latest.json"};
  EXPECT_TRUE(pruefen().error().starts_with("error sending request for url"));

  e.endpoints = {server.url("/desktop/latest.json?chunked=1")};
  EXPECT_TRUE(pruefen()->has_value());
  e.endpoints = {server.url("/desktop/latest.json?mehr=1")};  // cut at the announced length
  EXPECT_FALSE(pruefen().has_value());

  e.endpoints = {server.url("/desktop/latest.json")};
  manifest("{nicht json");
  EXPECT_FALSE(pruefen().has_value());
  // URL and signature are present, so the date alone makes this manifest fail; a bad `pub_date` is
  // an error and not just left out.
  manifest(R"({"version":"1.0.2","pub_date":"morgen","url":"https://x","signature":"s"})");
  EXPECT_TRUE(pruefen().error().starts_with("invalid value for `pub_date`: "));
  // Without a `platforms` object the fields at the top level are used, hence the complaint about
  // `url` and not about a platform.
  manifest(R"({"version":"1.0.2","signature":"s"})");
  EXPECT_EQ(pruefen().error(), "the `url` field was not set on the updater response");
  manifest(
      R"({"version":"1.0.2","platforms":{"windows-x86_64-msi":{"url":"https://x","signature":"s"}}})");
  EXPECT_EQ(pruefen().error(),
            "None of the fallback platforms `[\"linux-x86_64\"]` were found in the response "
            "`platforms` object");
  manifest(R"({"version":"1.0.2","platforms":{}})");  // read, and no entry fits
  EXPECT_EQ(pruefen().error(),
            "None of the fallback platforms `[\"linux-x86_64\"]` were found in the response "
            "`platforms` object");
  manifest(R"({"version":"1.0.2","url":"https://x/top","signature":"s"})");
  EXPECT_EQ((*pruefen())->url, "https://x/top");
}

TEST_F(Update, InstallationErsetztDasProgramm) {
  veroeffentlichen("1.0.2", neu);
  // Leftovers of an installation killed halfway: cleared by the next one.
  schreiben(programm.parent_path() / ".orvel-desktop.Ab12Cd", "halb");
  std::vector<std::pair<size_t, std::optional<std::uint64_t>>> stuecke;
  auto u = updater::Updater::einrichten(e);
  const auto gefunden = u->pruefen();
  ASSERT_TRUE(gefunden && *gefunden);
  const auto installiert = u->laden_und_installieren(
      **gefunden, [&](size_t n, std::optional<std::uint64_t> g) { stuecke.emplace_back(n, g); },
      {});
  ASSERT_TRUE(installiert) << installiert.error();
  EXPECT_EQ(lesen(programm), neu);
  struct stat info;
  ASSERT_EQ(stat(programm.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0751u) << "the program file keeps its mode";
  // The previous program waits beside it until the new one runs.
  EXPECT_EQ(dateien(), (std::set<std::string>{"orvel-desktop", ".orvel-desktop.vorher"}));
  EXPECT_EQ(lesen(installiert->vorher), alt);
  updater::installations_reste_entfernen(programm);
  EXPECT_EQ(dateien(), std::set<std::string>{"orvel-desktop"});
  // The padding of 300,000 bytes makes the download arrive in several pieces; with a single one,
  // the sum below would prove little about the counting.
  ASSERT_GT(stuecke.size(), 1u);
  size_t summe = 0;
  for (auto [n, g] : stuecke) {
    summe += n;
    // The second value is the size of the whole download, the same for each piece; an unknown size
    // would fail here too.
    EXPECT_EQ(g, neu.size());
  }
  EXPECT_EQ(summe, neu.size());
}

TEST_F(Update, ManipulierteReleasesWerdenNichtInstalliert) {
  // Besides the message, a refusal has to leave the old program's bytes and its folder as they
  // were. The message is compared by its beginning, so a short expectation also accepts a longer
  // text.
  const auto abgelehnt = [&](const std::string& erwartet) {
    const auto r = installieren();
    EXPECT_FALSE(r.has_value());
    if (!r) {
      EXPECT_TRUE(r.error().starts_with(erwartet)) << r.error();
    }
    EXPECT_EQ(lesen(programm), alt);
    EXPECT_EQ(dateien(), std::set<std::string>{"orvel-desktop"}) << "nothing left behind";
  };
  veroeffentlichen("1.0.2", neu);
  std::string gekippt = neu;
  // One bit changes after signing and the length stays the same, so only the signature can tell
  // the two files apart.
  gekippt[1000] ^= 1;
  schreiben(server.releases / "orvel-desktop", gekippt);
  abgelehnt("the signature does not match the downloaded file");

  test::Schluessel fremd(tmp.pfad(), "fremd");
  // The swap makes `veroeffentlichen` sign with the foreign key, while `e.pubkey` still holds the
  // one taken in the constructor. The second swap puts the test's own key back for the cases that
  // follow.
  std::swap(schluessel, fremd);
  veroeffentlichen("1.0.2", neu);
  std::swap(schluessel, fremd);
  abgelehnt("the signature was made with a different key");

  // Key and bytes are right here. What fails is the signed comment, which ties a file to one
  // version, so a signed release cannot be announced under another number.
  veroeffentlichen("1.0.2", neu, "version:1.0.3");
  abgelehnt(
      "The update was signed for version 1.0.3 but the update endpoint announced version 1.0.2.");

  veroeffentlichen("1.0.2", neu, "", "", "?kurz=1");
  abgelehnt("error sending request for url");

  veroeffentlichen("1.0.2", neu, "", "", "-fehlt");
  abgelehnt("Download request failed with status: `404 Not Found`");

  veroeffentlichen("1.0.2", neu);
  std::string m = lesen(server.releases / "latest.json");
  // 13 is the length of the searched text, from the quote before `signature` to the one opening
  // its value, so the four marks replace the value's first characters and the JSON stays valid.
  m.replace(m.find("\"signature\":\"") + 13, 4, "!!!!");
  manifest(m);
  abgelehnt("The `signature` could not be decoded");

  // A position-independent file without an interpreter is a library.
  const auto ohne_interpreter = [](std::string d) {
    // Reads a little-endian number by going from the highest byte down: the bytes 07 00 give 0
    // first, then 0 * 256 + 7 = 7.
    const auto feld = [&](size_t an, size_t breite) {
      std::uint64_t w = 0;
      for (size_t i = breite; i-- > 0;) w = (w << 8) | static_cast<unsigned char>(d[an + i]);
      return w;
    };
    // Walks the ELF64 program headers: the table's offset is at 32, the size of an entry at 54,
    // their number at 56. A type begins its entry, and with 3 in the lowest byte and zeros above,
    // clearing that byte is enough. `d` is a copy, so `neu` stays whole.
    for (std::uint64_t i = 0, an = feld(32, 8); i < feld(56, 2); ++i, an += feld(54, 2))
      if (feld(an, 4) == 3) d[an] = 0;  // PT_INTERP becomes PT_NULL
    return d;
  };
  // Signed, but nothing this machine can run in place of the program.
  const auto elf = [&](size_t an, std::string bytes) {
    // Overwrites header bytes in a copy without moving anything behind them. Values with a zero
    // byte need the explicit length 2 in the table below, or the string would end before it.
    std::string d = neu;
    d.replace(an, bytes.size(), bytes);
    return d;
  };
  const std::string kein_programm = "invalid updater binary format: not a program for linux-x86_64";
  for (const auto& [release, fehler] : std::vector<std::pair<std::string, std::string>>{
           {"#!/bin/sh\necho boese\n", "invalid updater binary format"},
           {"MZ ein Windows-Setup", "invalid updater binary format"},
           {elf(16, std::string("\x01\x00", 2)), kein_programm},  // an object file
           {elf(18, std::string("\xB7\x00", 2)), kein_programm},  // built for aarch64
           {elf(4, "\x01"), kein_programm},                       // 32 bits
           {ohne_interpreter(neu), kein_programm},                // a shared library
       }) {
    // The signature is made afresh for each of these files, so it matches and the refusal has to
    // come from the look at the format.
    veroeffentlichen("1.0.2", release);
    abgelehnt(fehler);
  }

  // Endless, stalled and oversized servers: bounded in time and size.
  e.http.stillstand = std::chrono::seconds(2);
  // 4 * 1024 * 1024 is the 4194304 of the expected message. The limit is lowered so that the
  // endless answer is cut off soon.
  e.release_grenze = 4 * 1024 * 1024;
  for (const auto& [pfad, fehler] : std::vector<std::pair<std::string, std::string>>{
           {"/endlos", "the response is larger than 4194304 bytes"},
           {"/stillstand", "the server sent nothing for 2 seconds"},
       }) {
    // The suffix gives the URL a form that can be found in the manifest and exchanged for the
    // misbehaving path. `abgelehnt` does not fit below, as it compares beginnings and these
    // messages are known by their ends.
    veroeffentlichen("1.0.2", neu, "", "", "-x");
    std::string m = lesen(server.releases / "latest.json");
    const size_t an = m.find(server.url("/desktop/orvel-desktop-x"));
    m.replace(an, server.url("/desktop/orvel-desktop-x").size(), server.url(pfad));
    manifest(m);
    const auto r = installieren();
    ASSERT_FALSE(r.has_value()) << pfad;
    EXPECT_TRUE(r.error().ends_with(fehler)) << r.error();
    EXPECT_EQ(dateien(), std::set<std::string>{"orvel-desktop"});
  }
}

TEST_F(Update, EndloseUndStillstehendeManifeste) {
  e.http.stillstand = std::chrono::seconds(2);
  e.endpoints = {server.url("/endlos")};
  // A manifest has a limit of its own, 1024 * 1024 = 1048576 bytes; `release_grenze` is not
  // touched in this test.
  EXPECT_TRUE(pruefen().error().ends_with("the response is larger than 1048576 bytes"))
      << pruefen().error();
  e.endpoints = {server.url("/stillstand")};
  EXPECT_TRUE(pruefen().error().ends_with("the server sent nothing for 2 seconds"));
}

// The legacy signature covers the file's bytes, not their hash: the install
// checks it against the file it wrote, mapped whole.
TEST_F(Update, AlteSignaturformPrueftDieGeschriebeneDatei) {
  veroeffentlichen("1.0.2", neu);
  const fs::path datei = server.releases / "orvel-desktop";
  std::string m = lesen(server.releases / "latest.json");
  const std::string vorher = "\"signature\":\"";
  const size_t an = m.find(vorher) + vorher.size();
  // `an` stands just behind the opening quote, and the distance to the next quote is the length of
  // the old signature. The `true` asks for the legacy form.
  m.replace(an, m.find('"', an) - an, schluessel.signieren(datei, "version:1.0.2", true));
  manifest(m);
  const auto r = installieren();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(lesen(programm), neu);

  // The first half installed `neu`. With `alt` back in place, the last comparison can tell a
  // refusal from an installation.
  schreiben(programm, alt);
  std::string gekippt = neu;
  // The last byte is the one changed, so a check that stopped short of the file's end would miss
  // it.
  gekippt[gekippt.size() - 1] ^= 1;
  schreiben(datei, gekippt);
  EXPECT_EQ(installieren().error(), "the signature does not match the downloaded file");
  EXPECT_EQ(lesen(programm), alt);
}

TEST_F(Update, OrdnerOhneSchreibrechtGibtDenSystemtext) {
  veroeffentlichen("1.0.2", neu);
  // Without write permission no file can be created beside the program. The rights are given to
  // owner and others alike, because `als_nutzer` changes to another user only when the tests run
  // as root.
  fs::permissions(programm.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  // 0751 lets others execute but not read; the added bit makes it 0755, and the child can read the
  // program to compare it.
  fs::permissions(programm, fs::perms::others_read, fs::perm_options::add);
  EXPECT_TRUE(test::als_nutzer([&] {
    // This runs in a forked child that reports nothing but its exit status, so the conditions are
    // joined into one value; an EXPECT failing in there would not reach the parent.
    const auto r = installieren();
    return !r && r.error() == "Permission denied (os error 13)" && lesen(programm) == alt;
  }));
  // The fixture's temporary folder restores rights on its top level only. Without write permission
  // here, its removal could not delete the program.
  fs::permissions(programm.parent_path(), fs::perms::owner_all);
}

// The check process's answer for these settings, read back as the window's
// process reads it.
Gefunden uebers_rohr(const updater::Einstellungen& e) {
  // Both ends run in this process: standard output is captured in place of a pipe, then handed on
  // with the exit code as if a child had ended.
  testing::internal::CaptureStdout();
  const int code = nur_pruefen(e);
  return pruefung_deuten(host::Lauf{code, testing::internal::GetCapturedStdout()});
}

TEST_F(Update, DerPruefprozessSagtWasErFindet) {
  veroeffentlichen("v1.0.2", neu, "version:1.0.2");
  EXPECT_EQ(uebers_rohr(e), Gefunden("1.0.2"));
  veroeffentlichen("1.0.1", neu);
  EXPECT_EQ(uebers_rohr(e), Gefunden(std::nullopt));
  e.endpoints = {"https://updates.dashboard.localhost:1/x"};
  const auto fehler = uebers_rohr(e);
  ASSERT_FALSE(fehler);
  EXPECT_TRUE(fehler.error().starts_with("error sending request")) << fehler.error();
  // Compared with the direct check, so the way through output and exit code must not alter the
  // message.
  EXPECT_EQ(fehler.error(), hier_pruefen(e).error());
}

TEST(Pruefprozess, SeinEndeWirdGedeutet) {
  const struct {
    std::expected<host::Lauf, std::string> lauf;
    Gefunden gefunden;
  } faelle[] = {
      {host::Lauf{0, "1.0.2\n"}, "1.0.2"},
      {host::Lauf{0, "1.0.2-rc.1\r\n"}, "1.0.2-rc.1"},
      {host::Lauf{0, "\n"}, std::nullopt},
      {host::Lauf{0, ""}, std::nullopt},
      {host::Lauf{1, "error sending request\n"}, std::unexpected("error sending request")},
      // Words a library printed are no version to offer.
      {host::Lauf{0, "Gtk-WARNING: cannot open display\n"},
       std::unexpected("the check process answered no version: Gtk-WARNING: cannot open display")},
      {host::Lauf{1, ""}, std::unexpected("the check process ended with exit code 1")},
      {host::Lauf{134, "1.0.2\n"}, std::unexpected("the check process ended with exit code 134")},
      {std::unexpected("it was ended by signal 9 (Killed)"),
       std::unexpected("the check process failed: it was ended by signal 9 (Killed)")},
  };
  // The exit code decides first: 0 makes the text a version or, when empty, no update; 1 makes it
  // the error. Any text after 134 is ignored, even one that looks like a version.
  for (const auto& f : faelle) EXPECT_EQ(pruefung_deuten(f.lauf), f.gefunden);
}

TEST_F(Update, PruefenMerktUndZeigt) {
  app.lauf = host::Lauf{0, "1.0.2\n"};
  EXPECT_EQ(update_pruefen(app, zustand), "1.0.2");
  // One run with this single argument: the check is left to the program started again, whose
  // answer is set above, and the release server plays no part.
  EXPECT_EQ(app.laeufe, std::vector<std::vector<std::string>>{{"--nur-update-pruefen"}});
  EXPECT_EQ(zustand.ausstehende_version(), "1.0.2");
  ASSERT_EQ(app.skripte.size(), 1u);
  EXPECT_EQ(app.skripte[0].second,
            "window.__orvelUpdateAnzeigen && window.__orvelUpdateAnzeigen(\"1.0.2\")");

  // Withdrawn: the version found earlier stays.
  app.lauf = host::Lauf{0, "\n"};
  EXPECT_EQ(update_pruefen(app, zustand), std::nullopt);
  EXPECT_EQ(zustand.ausstehende_version(), "1.0.2");
}

TEST_F(Update, ManuellePruefungOhneUpdateMeldetSich) {
  const std::string meldung =
      "window.__orvelFeed && window.__orvelFeed(\"Desktop-App ist aktuell\", \"Version 1.0.1\", "
      "\"Der Inhalt des Dashboards aktualisiert sich ohnehin von selbst.\")";
  // TestApp answers with an empty line unless told otherwise, so the first call is a check that
  // found nothing. The second fails, yet the page gets the same message; the reason goes to
  // standard error.
  manuelle_pruefung(app, zustand);
  app.lauf = std::unexpected("it had not ended within 300 s");
  testing::internal::CaptureStderr();
  manuelle_pruefung(app, zustand);
  const std::string fehler = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fehler,
            "Update-Prüfung übersprungen: the check process failed: it had not ended within "
            "300 s\n");
  ASSERT_EQ(app.skripte.size(), 2u);
  EXPECT_EQ(app.skripte[0].second, meldung);
  EXPECT_EQ(app.skripte[1].second, meldung);
  EXPECT_EQ(zustand.ausstehende_version(), std::nullopt);
}

TEST_F(Update, InstallationsAufgabe) {
  std::vector<Ergebnis> antworten;
  const Antwort antwort = [&](Ergebnis r) { antworten.push_back(std::move(r)); };

  veroeffentlichen("1.0.1", neu);
  update_installieren(app, e, antwort);
  ASSERT_EQ(antworten.size(), 1u);
  EXPECT_EQ(antworten[0].error(), "Es gibt gerade kein Update.");

  veroeffentlichen("1.0.2", neu, "version:1.0.9");
  update_installieren(app, e, antwort);
  ASSERT_EQ(antworten.size(), 2u);
  EXPECT_TRUE(antworten[1].error().starts_with("The update was signed for version 1.0.9"));
  EXPECT_EQ(app.neustarts, 0);

  // The refused attempt above may have left progress texts, which would count as repeats in the
  // check for duplicates below.
  app.skripte.clear();
  veroeffentlichen("1.0.2", neu);
  update_installieren(app, e, antwort);
  EXPECT_EQ(antworten.size(), 2u) << "success is never answered";
  EXPECT_EQ(app.neustarts, 1);
  EXPECT_EQ(lesen(programm), neu);
  ASSERT_GE(app.skripte.size(), 2u);
  const auto status = [](std::string_view text) {
    return "window.__orvelUpdateStatus && window.__orvelUpdateStatus(\"" + std::string(text) +
           "\")";
  };
  EXPECT_EQ(app.skripte.back().second, status("Installiert — die App startet neu …"));
  EXPECT_EQ(app.skripte[app.skripte.size() - 2].second, status("Lädt … 100 %"));
  // Each percentage is shown once.
  std::set<std::string> gezeigt;
  // `insert` reports false for a text already in the set, so a percentage sent twice fails,
  // although many pieces may fall within the same one.
  for (const auto& [label, skript] : app.skripte) EXPECT_TRUE(gezeigt.insert(skript).second);

  // The new program does not start: the previous one goes back in place.
  schreiben(programm, alt);
  app.neustart_fehler = "Exec format error (os error 8)";
  // The manifest of 1.0.2 is still on the server, so the installation itself succeeds and only the
  // restart fails. That is answered, unlike a success, and the kept previous program is moved
  // back, leaving no second file.
  update_installieren(app, e, antwort);
  ASSERT_EQ(antworten.size(), 3u);
  EXPECT_EQ(antworten[2].error(),
            "Die neue Version ließ sich nicht starten: Exec format error (os error 8)");
  EXPECT_EQ(lesen(programm), alt);
  EXPECT_EQ(dateien(), std::set<std::string>{"orvel-desktop"});
}

TEST(Fortschritt, Prozente) {
  // Rounded down: 42.9 gives 42, so 100 does not appear early. More bytes than announced stay at
  // 100, and a total that is unknown or 0 gives no text, as there is nothing to divide by.
  EXPECT_EQ(fortschritt(429, 1000), "Lädt … 42 %");
  EXPECT_EQ(fortschritt(0, 1000), "Lädt … 0 %");
  EXPECT_EQ(fortschritt(3000, 1000), "Lädt … 100 %");
  EXPECT_EQ(fortschritt(10, std::nullopt), std::nullopt);
  EXPECT_EQ(fortschritt(10, 0), std::nullopt);
}

}  // namespace
}  // namespace orvel::shell
