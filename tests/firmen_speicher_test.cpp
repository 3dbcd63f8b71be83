/*
 * Checks how the company's address is kept in firma.json and how a one-time request to change it
 * is kept in the file wechsel. Reading answers anything unusable with no company rather than an
 * error, while saving returns its failure as text and replaces the file in one step. The tests
 * therefore place odd files or folders in app.daten, read or save through the shell, and then look
 * at what is left on disk.
 */
#include "shell/firmen_speicher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "host/datei.h"

#include "platzhalter.h"
#include "test_app.h"

namespace orvel::shell {
namespace {

namespace fs = std::filesystem;
using test::lesen;
using test::mit_werten;
using test::schreiben;

class FirmenSpeicher : public ::testing::Test {
 protected:
  test::TempOrdner tmp;
  test::TestApp app{tmp.pfad()};
  // Fixed when the fixture is built, so it keeps pointing at the old folder if a test changes
  // app.daten.
  fs::path firma = app.daten / "firma.json";
};

TEST_F(FirmenSpeicher, SpeichernSchreibtGenauDreiZeilen) {
  const std::string url = mit_werten("https://acme.{D}");
  ASSERT_TRUE(firma_speichern(app, url));
  // Compared byte for byte: two spaces of indentation and no newline at the end.
  EXPECT_EQ(lesen(firma), "{\n  \"url\": \"" + url + "\"\n}");
  EXPECT_EQ(firma_lesen(app), url);

  // No sibling file is left behind by the atomic replace.
  ASSERT_TRUE(firma_speichern(app, mit_werten("https://neu.{D}")));
  // Exactly one entry, firma.json itself, may be in the folder after two saves.
  EXPECT_EQ(std::distance(fs::directory_iterator(app.daten), fs::directory_iterator()), 1);
  EXPECT_EQ(firma_lesen(app), mit_werten("https://neu.{D}"));
}

TEST_F(FirmenSpeicher, ErsterStartLegtDenOrdnerAn) {
  EXPECT_FALSE(fs::exists(app.daten));
  EXPECT_EQ(firma_lesen(app), std::nullopt);
  // Reading alone creates the folder, so a first start needs no save before it.
  EXPECT_TRUE(fs::is_directory(app.daten));
}

TEST_F(FirmenSpeicher, UnbrauchbareDateienZaehlenAlsKeineFirma) {
  // The groups are: empty or badly encoded text, broken or trailing JSON, a repeated url even with
  // the same value, a wrong type or shape, and addresses outside the allowed domain. The last
  // entry has its length given as 32 so that the NUL byte and some text after it stay in the
  // string.
  const std::vector<std::string> inhalte = {
      "",
      "   ",
      "{\"url\": \"https://acme.{D}\xff\"}",
      "\xff\xfe{\"url\": \"https://acme.{D}\"}",
      "nicht json",
      "{\"url\": \"https://acme.{D}\"",
      "{\"url\": \"https://acme.{D}\"} x",
      "{\"url\": \"https://acme.{D}\"}{}",
      "{\"url\": \"https://acme.{D}\", \"url\": \"https://acme.{D}\"}",
      "{\"url\": 5}",
      "{\"url\": null}",
      "{\"url\": [\"https://acme.{D}\"]}",
      "{\"adresse\": \"https://acme.{D}\"}",
      "[\"https://acme.{D}\"]",
      "\"https://acme.{D}\"",
      "{\"url\": \"http://acme.{D}\"}",
      "{\"url\": \"https://evil.com\"}",
      "{\"url\": \"https://{D}\"}",
      // The parser would skip a byte-order mark and stop at a NUL byte.
      "\xEF\xBB\xBF{\"url\": \"https://acme.{D}\"}",
      std::string("{\"url\": \"https://acme.{D}\"}\0kaputt", 32),
  };
  for (const auto& inhalt : inhalte) {
    // Each entry replaces the one before; {D} is filled in here, so the address itself would be
    // acceptable in the cases that are about form.
    schreiben(firma, mit_werten(inhalt));
    EXPECT_EQ(firma_lesen(app), std::nullopt) << inhalt;
  }
  fs::remove(firma);
  EXPECT_EQ(firma_lesen(app), std::nullopt);
  // A directory of that name is treated like a missing file.
  fs::create_directory(firma);
  EXPECT_EQ(firma_lesen(app), std::nullopt);
}

#ifndef _WIN32  // pipes, devices and user switching are POSIX things
// What an unlucky user or an attacker puts where firma.json should be: read
// without waiting and without filling memory, and counted as no company.
TEST_F(FirmenSpeicher, SonderbareDateienAnDerStelleVonFirmaJson) {
  fs::create_directories(app.daten);
  // Opening a pipe for reading normally waits for a writer, and none exists here; a read that
  // waited would hang the test.
  ASSERT_EQ(::mkfifo(firma.c_str(), 0600), 0);
  EXPECT_EQ(firma_lesen(app), std::nullopt);
  fs::remove(firma);
  // This device delivers zero bytes without end, so a reader that wants the whole file needs a
  // limit.
  fs::create_symlink("/dev/zero", firma);
  EXPECT_EQ(firma_lesen(app), std::nullopt);
  fs::remove(firma);
  // The JSON is valid and blanks after it are allowed, so the 70 KiB of padding and thus the size
  // must be the reason for the refusal.
  schreiben(firma,
            "{\"url\": \"" + mit_werten("https://acme.{D}") + "\"}" + std::string(70 * 1024, ' '));
  EXPECT_EQ(firma_lesen(app), std::nullopt);
  // Saving replaces whatever stands there.
  ASSERT_TRUE(firma_speichern(app, mit_werten("https://acme.{D}")));
  EXPECT_EQ(firma_lesen(app), mit_werten("https://acme.{D}"));
}
#endif

// A write killed halfway leaves its sibling file; the next write clears it,
// but never one that a living writer still holds.
TEST_F(FirmenSpeicher, ResteAbgebrochenerSchreibvorgaengeVerschwinden) {
  fs::create_directories(app.daten);
  // Both names have the form of the shell's own temporary files: a dot, the target's name and six
  // letters or digits.
  for (const char* rest : {".firma.json.aB3dE9", ".firma.json.000000"})
    schreiben(app.daten / rest, "{\"url\": \"halb");
  // Five characters after the last dot here and seven in the next name, so neither fits the form
  // and both must stay.
  schreiben(app.daten / ".firma.json.fremd", "nicht von uns");
  schreiben(app.daten / ".firma.json.zu-lang", "nicht von uns");
  // Kept open until the test ends, which marks its file as belonging to a living writer.
  auto lebend = host::Neudatei::anlegen(firma, 0600);
  ASSERT_TRUE(lebend);
  ASSERT_TRUE(firma_speichern(app, mit_werten("https://acme.{D}")));
  // A set, because a directory is listed in no particular order.
  std::set<std::string> namen;
  for (const auto& d : fs::directory_iterator(app.daten))
    namen.insert(d.path().filename().string());
  EXPECT_EQ(namen, (std::set<std::string>{"firma.json", ".firma.json.fremd", ".firma.json.zu-lang",
                                          lebend->pfad().filename().string()}));
}

TEST_F(FirmenSpeicher, BrauchbareDateienWerdenWieGespeichertGelesen) {
  // Free spacing, further members and an escaped slash (\/) are accepted. A url inside a nested
  // object does not count as a second one, and a path with a query is kept as it is.
  const std::vector<std::pair<std::string, std::string>> faelle = {
      {"{\"url\":\"https://acme.{D}\"}", "https://acme.{D}"},
      {" \n\t{ \"url\" :\r\n \"https://acme.{D}\" } \n", "https://acme.{D}"},
      {"{\"name\": \"x\", \"url\": \"https://acme.{D}\", \"n\": {\"url\": 1}}", "https://acme.{D}"},
      {"{\"url\": \"https://acme.{D}/pfad?x=1\"}", "https://acme.{D}/pfad?x=1"},
      {"{\"url\": \"https:\\/\\/acme.{D}\"}", "https://acme.{D}"},
  };
  for (const auto& [inhalt, url] : faelle) {
    schreiben(firma, mit_werten(inhalt));
    EXPECT_EQ(firma_lesen(app), mit_werten(url)) << inhalt;
  }
  // The next save writes the one-member form.
  ASSERT_TRUE(firma_speichern(app, mit_werten("https://acme.{D}")));
  // The new file is written from scratch: members that stood beside url are not carried over.
  EXPECT_EQ(lesen(firma), mit_werten("{\n  \"url\": \"https://acme.{D}\"\n}"));
}

TEST_F(FirmenSpeicher, DatenOrdnerVonEinerDateiVersperrt) {
  schreiben(app.daten, "ich bin eine Datei");
  // The same obstacle shows differently on the two sides: reading finds no company, saving returns
  // the system's error.
  EXPECT_EQ(firma_lesen(app), std::nullopt);
  const auto ergebnis = firma_speichern(app, mit_werten("https://acme.{D}"));
  ASSERT_FALSE(ergebnis);
  EXPECT_EQ(ergebnis.error(), test::datei_statt_ordner());
  EXPECT_EQ(lesen(app.daten), "ich bin eine Datei");

  // One level deeper the folder would have to be created below a file, which fails with the same
  // text.
  app.daten = app.daten / "tiefer";
  EXPECT_EQ(firma_speichern(app, "x").error(), test::datei_statt_ordner());
}

#ifndef _WIN32  // pipes, devices and user switching are POSIX things
TEST_F(FirmenSpeicher, SchreibgeschuetzterOrdnerVerliertNichts) {
  const std::string alt = mit_werten("https://alt.{D}");
  ASSERT_TRUE(firma_speichern(app, alt));
  // Nobody may write in the folder now, so no new file can be created there. The others bits let a
  // user who is not the owner still enter and read it.
  fs::permissions(app.daten, fs::perms::owner_read | fs::perms::owner_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(firma, fs::perms::others_read, fs::perm_options::add);
  // Runs through als_nutzer because root is not held back by these permission bits. Saving must
  // fail with this exact text, and the old address must still be readable.
  EXPECT_TRUE(test::als_nutzer([&] {
    test::TestApp nutzer(tmp.pfad());
    nutzer.daten = app.daten;
    const auto ergebnis = firma_speichern(nutzer, mit_werten("https://neu.{D}"));
    return !ergebnis && ergebnis.error() == "Permission denied (os error 13)" &&
           firma_lesen(nutzer) == alt;
  }));
  // Gives write access back; without it nothing in the folder could be removed by an ordinary
  // user.
  fs::permissions(app.daten, fs::perms::owner_all);
  EXPECT_EQ(firma_lesen(app), alt);
}
#endif

TEST_F(FirmenSpeicher, WechselGiltGenauEinmal) {
  EXPECT_FALSE(wechsel_einloesen(app));
  wechsel_anfordern(app);
  // The request is a small file in the data folder, so it outlives a restart.
  EXPECT_EQ(lesen(app.daten / "wechsel"), "1");
  // Using the request deletes its file, which is why the second call returns false.
  EXPECT_TRUE(wechsel_einloesen(app));
  EXPECT_FALSE(wechsel_einloesen(app));
  EXPECT_FALSE(fs::exists(app.daten / "wechsel"));
}

TEST_F(FirmenSpeicher, WechselOhneOrdnerWirdStillVerworfen) {
  schreiben(app.daten, "Datei im Weg");
  // The request cannot be stored and is dropped without a report; a later start then behaves as if
  // nobody had asked.
  wechsel_anfordern(app);
  EXPECT_FALSE(wechsel_einloesen(app));
}

}  // namespace
}  // namespace orvel::shell
