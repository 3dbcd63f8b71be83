/*
 * Checks the updater library one layer at a time: version parsing and ordering, manifest reading,
 * signature verification, installer detection and command lines, then the updater's own setup.
 * Parsers and formatters are called directly with literals, and many cases pin the exact error
 * text, so rewording a message breaks a test. The signature tests share a fixture that creates a
 * key and a file in a temporary folder, signs the file on disk and verifies the same bytes from
 * memory. The archive test has python3 build its zips, so it needs that program on the machine.
 */
#include <gtest/gtest.h>

#include "host/befehlszeile.h"
#include "release_stand.h"
#include "updater/installer.h"
#include "updater/manifest.h"
#include "updater/semver.h"
#include "updater/signatur.h"
#include "updater/updater.h"

namespace orvel::updater {
namespace {

namespace fs = std::filesystem;
using test::lesen;
using test::schreiben;

// The accepted list keeps the odd but valid forms: a lone 0 as a pre-release part, hyphens inside
// identifiers, and build text made only of digits. The refused list holds their near misses, such
// as 1.0.0-01 with its leading zero. The twenty-digit major number exceeds the largest unsigned
// 64-bit value, so overflow has to fail rather than wrap.
TEST(Semver, StrengLesen) {
  for (const char* gut :
       {"0.0.0", "1.0.1", "10.20.30", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7",
        "1.0.0-x.7.z.92", "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85",
        "1.0.0+21AF26D3--117B344092BD", "1.0.0-alpha-a.b-c"})
    EXPECT_TRUE(version_lesen(gut)) << gut;
  for (const char* schlecht : {"", "1", "1.0", "01.0.0", "1.01.0", "1.0.01", "v1.0.0", "1.0.0.0",
                               "1.0.0-", "1.0.0-01", "1.0.0+", "1.0.0-a..b", "1.0.0 ", " 1.0.0",
                               "1.0.0-ä", "a.b.c", "1.0.0+build!", "99999999999999999999.0.0"})
    EXPECT_FALSE(version_lesen(schlecht)) << schlecht;
  // Every leading v goes, not just the first. version_lesen itself refuses "v1.0.0", so text that
  // may carry the prefix has to pass through here before it is parsed.
  EXPECT_EQ(ohne_v("vv1.2.3"), "1.2.3");
}

TEST(Semver, Reihenfolge) {
  // Numeric parts compare as numbers, so beta.2 comes before beta.11, and a number ranks below a
  // word, so alpha.1 comes before alpha.beta. Build text counts as well: 1.0.0 < 1.0.0+1 <
  // 1.0.0+2, although the SemVer standard ignores it for precedence. Replacing this with a
  // standard comparison would make those entries equal and fail here.
  const std::vector<std::string> aufsteigend = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                                "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                                "1.0.0-rc.1",  "1.0.0",         "1.0.0+1",
                                                "1.0.0+2",     "1.0.1",         "1.1.0",
                                                "2.0.0"};
  // Only neighbours are compared, so a failure names the exact pair that is out of order.
  for (size_t i = 0; i + 1 < aufsteigend.size(); ++i)
    EXPECT_TRUE(vergleichen(*version_lesen(aufsteigend[i]), *version_lesen(aufsteigend[i + 1])) < 0)
        << aufsteigend[i] << " < " << aufsteigend[i + 1];
}

// Second 60 is allowed as a leap second, t and z may be lower case, and a fraction may have any of
// the shown lengths, including none.
TEST(Manifest, PubDate) {
  for (const char* gut : {"2026-12-17T10:00:00Z", "2024-02-29T23:59:60+01:00",
                          "2026-12-17t10:00:00.123456z", "2026-01-01T00:00:00-05:30"})
    EXPECT_TRUE(rfc3339_pruefen(gut)) << gut;
  // 2023 has no 29 February, while 2024 in the list above does, so the day is checked against the
  // year. Hour 24, a missing offset, trailing text and a dot without digits each fail on their
  // own.
  for (const char* schlecht :
       {"2026-12-17", "2023-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-12-17T24:00:00Z",
        "2026-12-17T10:00:00", "17.12.2026", "2026-12-17T10:00:00Zx", "2026-12-17T10:00:00.Z"})
    EXPECT_FALSE(rfc3339_pruefen(schlecht)) << schlecht;
}

TEST(Manifest, Fehlertexte) {
  // Each entry spoils one thing, so the expected text can only come from that field. A missing
  // signature has two wordings: the flat form says the field was not set, while an entry under
  // platforms reports a missing field.
  const std::vector<std::pair<std::string, std::string>> faelle = {
      {R"({"version":"1.0.2","url":"https://x","signature":"s","pub_date":"gestern"})",
       "invalid value for `pub_date`: invalid date, expected YYYY-MM-DD"},
      {R"({"version":"1.0.2","signature":"s"})",
       "the `url` field was not set on the updater response"},
      {R"({"version":"1.0.2","url":"https://x"})",
       "the `signature` field was not set on the updater response"},
      {R"({"version":"1.0.2","platforms":{"linux-x86_64":{"url":"https://x"}}})",
       "missing field `signature`"},
      {R"({"url":"https://x","signature":"s"})", "missing field `version`"},
  };
  for (const auto& [json, fehler] : faelle) EXPECT_EQ(manifest_lesen(json).error(), fehler) << json;
  EXPECT_FALSE(manifest_lesen("{kaputt").has_value());
  // Here name stands in for version, and both leading v's are dropped while the pre-release and
  // build parts stay. The url is just "u", which shows that reading a manifest does not check for
  // a usable address.
  const auto m =
      manifest_lesen(R"({"name":"vv1.0.2-rc.1+7","notes":"n","url":"u","signature":"s"})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->version_text, "1.0.2-rc.1+7");
  EXPECT_EQ(m->notes, "n");
}

// The key and the file path are both built from tmp.pfad(), and members are initialised in
// declaration order, so tmp has to stay first. GoogleTest builds a new fixture object for each
// test, so files and keys do not carry over.
class Signatur : public ::testing::Test {
 protected:
  test::TempOrdner tmp;
  test::Schluessel schluessel{tmp.pfad()};
  fs::path datei = tmp.pfad() / "release.bin";
  std::string daten = std::string(100'000, 'x') + "ende";

  void SetUp() override { schreiben(datei, daten); }
  std::expected<void, std::string> pruefen(const std::string& sig,
                                           std::string_view version = "1.0.2",
                                           const std::string& inhalt = "") {
    // An empty inhalt means the unchanged daten, so this helper cannot be used to verify an empty
    // download.
    const std::string& d = inhalt.empty() ? daten : inhalt;
    return signatur_pruefen(schluessel.pubkey(), sig, std::as_bytes(std::span(d)), version);
  }
};

// Only the version part of the trusted comment is compared: text after the tab is ignored and a
// leading v is tolerated.
TEST_F(Signatur, GueltigeSignaturenInBeidenFormen) {
  EXPECT_TRUE(pruefen(schluessel.signieren(datei, "version:1.0.2\tfile:release.bin")));
  EXPECT_TRUE(pruefen(schluessel.signieren(datei, "version:1.0.2", /*alt=*/true)));
  EXPECT_TRUE(pruefen(schluessel.signieren(datei, "version:v1.0.2")));
  EXPECT_TRUE(pruefen(schluessel.signieren(datei, "")));  // no version part: accepted
}

TEST_F(Signatur, ManipulationenWerdenAbgelehnt) {
  const std::string sig = schluessel.signieren(datei, "version:1.0.2");
  std::string gekippt = daten;
  // Flipping the lowest bit turns one x into y and leaves the length alone, so only a check over
  // the content can notice. The next case removes the last byte instead.
  gekippt[500] ^= 1;
  EXPECT_EQ(pruefen(sig, "1.0.2", gekippt).error(),
            "the signature does not match the downloaded file");
  EXPECT_EQ(pruefen(sig, "1.0.2", daten.substr(0, daten.size() - 1)).error(),
            "the signature does not match the downloaded file");

  // A second key in the same folder needs its own name. Its signature is valid in itself, and the
  // error has to say that the key differs rather than blame the file.
  test::Schluessel fremd(tmp.pfad(), "fremd");
  EXPECT_EQ(pruefen(fremd.signieren(datei, "version:1.0.2")).error(),
            "the signature was made with a different key than the updater's public key");

  // This signature is genuine and fits the file; only the announced version differs. That stops an
  // endpoint from offering an older signed release under a newer number. Build text counts here
  // too, so 1.0.2+1 does not pass as 1.0.2.
  EXPECT_EQ(pruefen(schluessel.signieren(datei, "version:1.0.1")).error(),
            "The update was signed for version 1.0.1 but the update endpoint announced version "
            "1.0.2. The endpoint response may have been tampered with to force installing a "
            "different release.");
  EXPECT_FALSE(pruefen(schluessel.signieren(datei, "version:1.0.2+1")));

  // The trusted comment edited after signing.
  const fs::path sigdatei = datei.string() + ".minisig";
  // Called for its side effect: it leaves the signature in the .minisig file beside datei, which
  // is then edited as text.
  schluessel.signieren(datei, "version:1.0.1");
  std::string text = lesen(sigdatei);
  // "version:1.0.1" is 13 characters long. After the swap the comment agrees with the announced
  // 1.0.2, so the version check cannot be what fails; only the signature over the comment can.
  text.replace(text.find("version:1.0.1"), 13, "version:1.0.2");
  schreiben(sigdatei, text);
  EXPECT_EQ(pruefen(test::base64_datei(sigdatei)).error(),
            "the trusted comment of the signature has been tampered with");

  EXPECT_EQ(pruefen("kein base64!").error(),
            "The `signature` could not be decoded, please check if it is a valid base64 string.");
  EXPECT_FALSE(pruefen(sig.substr(0, sig.size() - 4)));
  EXPECT_FALSE(signatur_pruefen("", sig, std::as_bytes(std::span(daten)), "1.0.2"));
}

TEST_F(Signatur, CrlfUndUmbrucheSindErlaubt) {
  schluessel.signieren(datei, "version:1.0.2");
  const fs::path sigdatei = datei.string() + ".minisig";
  std::string text = lesen(sigdatei), crlf;
  // Two layers are loosened together: the signature text gets CRLF line ends here, and its base64
  // form is then broken into lines of 76 characters. The decoder has to skip the breaks and the
  // parser the carriage returns.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  schreiben(sigdatei, crlf);
  std::string b64 = test::base64_datei(sigdatei), umbrochen;
  for (size_t i = 0; i < b64.size(); i += 76) umbrochen += b64.substr(i, 76) + "\n";
  EXPECT_TRUE(pruefen(umbrochen));
}

TEST(Installer, ArtenNachErstenBytes) {
  // The bytes belong to the parameter d and die when the lambda returns, so callers look only at
  // the kind, the ending or the error, not at the content.
  const auto art = [](std::string d) { return installer_erkennen(std::as_bytes(std::span(d))); };
  EXPECT_EQ(art("MZ\x90\x00rest")->endung, ".exe");
  EXPECT_EQ(art(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", 12))->endung, ".msi");
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the E of ELF would become part of the escape.
  EXPECT_EQ(art("\x7F"
                "ELF\x02\x01")
                ->art,
            Art::programm);
  EXPECT_EQ(art("#!/bin/sh\n").error(), "invalid updater binary format");
  EXPECT_EQ(art("").error(), "invalid updater binary format");
  EXPECT_FALSE(art("PK\x03\x04kaputt"));
}

TEST(Installer, ZipNimmtDenErstenInstaller) {
  test::TempOrdner tmp;
  const auto zip = [&](const std::string& name, const std::string& skript) {
    const fs::path pfad = tmp.pfad() / name;
    EXPECT_TRUE(test::ausfuehren(
        {"python3", "-c", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n" + skript,
         pfad.string()}));
    const std::string d = lesen(pfad);
    // Copies the archive into a vector the caller holds, so the bytes stay alive while the
    // detected installer is examined.
    return std::vector<std::byte>(reinterpret_cast<const std::byte*>(d.data()),
                                  reinterpret_cast<const std::byte*>(d.data()) + d.size());
  };
  // The text file is passed over, and setup.EXE wins over b.msi because it comes first; its ending
  // matches despite the capitals. The result carries the seven bytes of that entry, not the
  // archive around it.
  const auto a = zip("a.zip",
                     "z.writestr('liesmich.txt','x')\nz.writestr('setup.EXE','MZsetup')\n"
                     "z.writestr('b.msi','paket')");
  const auto inst = installer_erkennen(a);
  ASSERT_TRUE(inst);
  EXPECT_EQ(inst->art, Art::setup);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(inst->daten.data()), inst->daten.size()),
            "MZsetup");

  const auto ohne = zip("b.zip", "z.writestr('liesmich.txt','x')");
  EXPECT_EQ(installer_erkennen(ohne).error(),
            "binary for the current target not found in the archive");

  // An entry name that climbs out is only a name: nothing is written anywhere.
  const auto boese = zip("c.zip", "z.writestr('../../boese.exe','MZ')");
  ASSERT_TRUE(installer_erkennen(boese));
  EXPECT_FALSE(fs::exists(tmp.pfad().parent_path() / "boese.exe"));
}

TEST(Installer, WindowsBefehlszeilen) {
  const std::vector<std::string> shell = {"--flag", "mit blank", "a\"b", "ende\\"};
  EXPECT_EQ(host::windows_befehlszeile(setup_argumente("passive", shell, {})),
            R"(/P /UPDATE /R /ARGS --flag "mit blank" "a\"b" ende\)");
  EXPECT_EQ(host::windows_befehlszeile(setup_argumente("quiet", {}, {"/D=x"})),
            "/S /UPDATE /R /ARGS /D=x");
  EXPECT_EQ(host::windows_befehlszeile(setup_argumente("basicUi", {}, {})), "/UPDATE /ARGS");
  EXPECT_EQ(host::windows_argument(""), "\"\"");
  EXPECT_EQ(host::windows_argument("a b\\"), "\"a b\\\\\"");

  // LAUNCHAPPARGS is quoted twice: each argument first gets ordinary Windows quoting, then every
  // quote is doubled inside the outer pair. So x"y becomes "x\"y" and then ""x\""y"". Extra
  // installer arguments such as X=1 go before AUTOLAUNCHAPP.
  const auto msi = msi_argumente("C:\\Windows", "C:\\T\\x.msi", "passive", {"a b"}, {"X=1"});
  EXPECT_EQ(msi, (std::vector<std::string>{"C:\\Windows\\System32\\msiexec.exe", "/i",
                                           "C:\\T\\x.msi", "/passive", "/promptrestart", "X=1",
                                           "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"\"\"a b\"\"\""}));
  // msiexec reads a property its own way: quotes in the value doubled, the
  // property never wrapped in the C runtime's quoting.
  EXPECT_EQ(msi_befehlszeile(
                msi_argumente("", "C:\\T T\\x.msi", "quiet", {"--flag", "ä b", "", "x\"y"}, {})),
            "msiexec.exe /i \"C:\\T T\\x.msi\" /quiet /promptrestart AUTOLAUNCHAPP=True "
            "LAUNCHAPPARGS=\"--flag \"\"ä b\"\" \"\"\"\" \"\"x\\\"\"y\"\"\"");
  // Without a Windows folder the bare program name is used. Index 3 is the display switch, after
  // the program, /i and the package path.
  EXPECT_EQ(msi_argumente("", "p", "basicUi", {}, {})[0], "msiexec.exe");
  EXPECT_EQ(msi_argumente("", "p", "basicUi", {}, {})[3], "/qb+");
  EXPECT_EQ(msi_argumente("", "p", "quiet", {}, {})[3], "/quiet");
}

TEST(Einrichten, Fehlertexte) {
  Einstellungen e;
  e.aktuelle_version = "1.0.1";
  e.programm = "/opt/orvel/orvel-desktop";
  e.endpoints = {"http://orvel.de/desktop/latest.json"};
  EXPECT_EQ(Updater::einrichten(e).error(),
            "The configured updater endpoint must use a secure protocol like `https`.");
  // An empty list passes setup and is reported only by pruefen, unlike the http address above,
  // which setup itself refuses.
  e.endpoints = {};
  ASSERT_TRUE(Updater::einrichten(e));
  EXPECT_EQ(Updater::einrichten(e)->pruefen().error(), "Updater does not have any endpoints set.");
  e.arch = "sparc";
  EXPECT_FALSE(Updater::einrichten(e));
  // The architecture is made valid again first; otherwise the error for the empty program path
  // could be hidden by the one before it.
  e.arch = "x86_64";
  e.programm = "";
  EXPECT_EQ(Updater::einrichten(e).error(), "Failed to determine updater package extract path.");
}

TEST(Einrichten, Platzhalter) {
  // The version carries a plus sign because that has to arrive as %2B: a bare plus may be read as
  // a blank in a query. A missing bundle type becomes "unknown".
  const auto v = *version_lesen("1.0.1-rc.1+bau");
  EXPECT_EQ(endpoint_fuellen("https://x/{{target}}/{{arch}}/{{current_version}}/{{bundle_type}}", v,
                             "linux", "x86_64", std::nullopt),
            "https://x/linux/x86_64/1.0.1-rc.1%2Bbau/unknown");
  // Placeholders are also found when their braces are already percent-encoded, as happens once an
  // address has passed through a URL parser.
  EXPECT_EQ(endpoint_fuellen("https://x/%7B%7Btarget%7D%7D?k=%7B%7Bbundle_type%7D%7D", v, "windows",
                             "x86_64", "nsis"),
            "https://x/windows?k=nsis");
}

}  // namespace
}  // namespace orvel::updater
