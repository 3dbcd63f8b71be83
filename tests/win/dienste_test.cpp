// The Win32 file, folder and launch services on wine's real file system.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "host/datei.h"
#include "host/lauf.h"
#include "host/starten.h"
#include "host/win/bekannte_ordner.h"
#include "test_app.h"

namespace orvel::host {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no guaranteed order, so the names are sorted. A test can then compare
// the whole folder with one expected list, and a stray leftover shows up as an extra entry.
std::vector<std::string> namen(const fs::path& ordner) {
  std::vector<std::string> aus;
  for (const auto& e : fs::directory_iterator(ordner))
    aus.push_back(pfad_text(e.path().filename()));
  std::sort(aus.begin(), aus.end());
  return aus;
}

TEST(WinOrdner, BekannteOrdnerMitKennung) {
  const auto roaming = win::roaming_ordner("de.orvel.dashboard");
  const auto lokal = win::lokaler_ordner("de.orvel.dashboard");
  const auto downloads = win::download_ordner();
  // The dereferences below need all three values, so the test stops here when one is missing.
  ASSERT_TRUE(roaming && lokal && downloads);
  EXPECT_TRUE(roaming->is_absolute());
  EXPECT_TRUE(pfad_text(*roaming).ends_with("\\AppData\\Roaming\\de.orvel.dashboard"))
      << pfad_text(*roaming);
  EXPECT_TRUE(pfad_text(*lokal).ends_with("\\AppData\\Local\\de.orvel.dashboard"));
  EXPECT_TRUE(fs::is_directory(*downloads)) << pfad_text(*downloads);
}

TEST(WinDatei, AtomarSchreibenErsetztUndLaesstNichtsLiegen) {
  test::TempOrdner tmp;
  // An umlaut, a space and a check mark: a path conversion that went through a narrow code page
  // would change the name, and the listing below would no longer match.
  const fs::path ziel = tmp.pfad() / pfad_aus_text("Grüße ✓.json");
  ASSERT_TRUE(atomar_schreiben(ziel, "eins"));
  ASSERT_TRUE(atomar_schreiben(ziel, "zwei"));
  EXPECT_EQ(ganz_lesen(ziel, 100).value(), "zwei");
  // Exactly one entry means that the second write replaced the file and that neither write left a
  // temporary sibling.
  EXPECT_EQ(namen(tmp.pfad()), std::vector<std::string>{"Grüße ✓.json"});

  ASSERT_TRUE(anhaengen(ziel, "+drei"));
  EXPECT_EQ(ganz_lesen(ziel, 100).value(), "zwei+drei");
  // The file now holds 9 bytes, so a limit of 4 must give an error, not the first 4 bytes.
  EXPECT_EQ(ganz_lesen(ziel, 4).error(), "larger than 4 bytes");
}

TEST(WinDatei, LebendeSchreiberBleibenToteWerdenWeggeraeumt) {
  test::TempOrdner tmp;
  const fs::path ziel = tmp.pfad() / "firma.json";
  // What a writer killed halfway leaves: a sibling nobody holds.
  test::schreiben(tmp.pfad() / ".firma.json.aB3dE9", "halb");
  {
    // This writer is never completed. Leaving the scope must take its temporary file along, which
    // the listing after the block checks.
    auto lebend = Neudatei::anlegen(ziel, 0600);
    ASSERT_TRUE(lebend);
    ASSERT_TRUE(lebend->schreiben("unfertig"));
    const auto abbild = lebend->abbilden();
    ASSERT_TRUE(abbild);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(abbild->data()), abbild->size()),
              "unfertig");
    // The abandoned sibling is gone by now, before anything has been written to firma.json itself.
    EXPECT_FALSE(fs::exists(tmp.pfad() / ".firma.json.aB3dE9"));

    ASSERT_TRUE(atomar_schreiben(ziel, "fertig"));
    EXPECT_TRUE(fs::exists(lebend->pfad()));
    // The finished firma.json and the live writer's temporary file: a completed write to the same
    // target must spare a sibling still in use.
    EXPECT_EQ(namen(tmp.pfad()).size(), 2u);
  }
  EXPECT_EQ(namen(tmp.pfad()), std::vector<std::string>{"firma.json"});
  EXPECT_EQ(ganz_lesen(ziel, 100).value(), "fertig");
}

TEST(WinDatei, FehlerTragenDieWindowsNummer) {
  test::TempOrdner tmp;
  test::schreiben(tmp.pfad() / "datei", "im Weg");
  // A file stands where a folder is needed, so creating "unter" below it has to fail.
  const auto anlegen = ordner_anlegen(tmp.pfad() / "datei" / "unter");
  ASSERT_FALSE(anlegen);
  EXPECT_TRUE(anlegen.error().find(" (os error ") != std::string::npos) << anlegen.error();
  // A description must stand before the number; the number alone is not enough.
  EXPECT_FALSE(anlegen.error().starts_with(" (os error"));

  ASSERT_TRUE(ordner_anlegen(tmp.pfad() / "a" / "b" / "c"));
  // Asking again for a path that exists counts as success.
  EXPECT_TRUE(ordner_anlegen(tmp.pfad() / "a" / "b" / "c"));
  EXPECT_TRUE(fs::is_directory(tmp.pfad() / "a" / "b" / "c"));

  EXPECT_TRUE(ganz_lesen(tmp.pfad() / "fehlt", 10).error().ends_with("(os error 2)"));
  EXPECT_FALSE(ganz_lesen(tmp.pfad() / "a", 10));
  // Writing does not create a missing parent folder.
  EXPECT_FALSE(atomar_schreiben(tmp.pfad() / "fehlt" / "x", "y"));
}

TEST(WinStarten, PrivateOrdnerSindFrisch) {
  const auto a = privater_temp_ordner("orvel-test");
  const auto b = privater_temp_ordner("orvel-test");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(fs::is_directory(*a) && fs::is_empty(*a));
  // fs::remove deletes a folder only when it is empty, which both still are.
  fs::remove(*a);
  fs::remove(*b);
}

TEST(WinStarten, FehlerDesShellDienstes) {
  // 27 and 31 share a text, as do 28 and 30. Code 4 has no text of its own and shows the general
  // form.
  const std::vector<std::pair<std::intptr_t, std::string>> tabelle = {
      {0, "the system is out of memory or resources"},
      {26, "a sharing violation occurred"},
      {27, "no application is associated with the installer"},
      {31, "no application is associated with the installer"},
      {28, "the DDE transaction failed"},
      {30, "the DDE transaction failed"},
      {32, "the specified DLL was not found"},
      {4, "ShellExecuteW failed with code 4"},
  };
  for (const auto& [code, text] : tabelle) EXPECT_EQ(ausfuehr_fehler(code), text) << code;
  // These codes are expected to end like ordinary Windows errors, with their own number in the
  // text.
  for (std::intptr_t code : {2, 3, 5, 8, 11})
    EXPECT_TRUE(ausfuehr_fehler(code).ends_with("(os error " + std::to_string(code) + ")"));

  test::TempOrdner tmp;
  const auto fehlt = ausfuehren(pfad_text(tmp.pfad() / "fehlt.exe"), "/P");
  ASSERT_FALSE(fehlt);
  EXPECT_TRUE(fehlt.error().ends_with("(os error 2)")) << fehlt.error();
}

// Run only as the child of the test below, which names them.
TEST(WinLaufKind, DISABLED_Antwortet) {
  // _Exit skips the flushing of stdio, hence the explicit fflush. It also stops gtest from
  // printing a result, so the answer stays the last line of the output.
  std::fputs("1.0.2\n", stdout);
  std::fflush(stdout);
  std::_Exit(3);
}
TEST(WinLaufKind, DISABLED_Haengt) { Sleep(60'000); }

// Starts this test program again as its own child. The filter picks one test, and the flag is
// needed because gtest otherwise skips names that begin with DISABLED_.
std::expected<Lauf, std::string> kind(std::string_view name, std::chrono::milliseconds grenze) {
  wchar_t selbst[MAX_PATH];
  GetModuleFileNameW(nullptr, selbst, MAX_PATH);
  return lauf_abwarten(selbst,
                       {"--gtest_also_run_disabled_tests",
                        "--gtest_filter=WinLaufKind.DISABLED_" + std::string(name)},
                       grenze);
}

TEST(WinLauf, AntwortCodeUndEnde) {
  const auto antwort = kind("Antwortet", std::chrono::seconds(60));
  ASSERT_TRUE(antwort) << antwort.error();
  EXPECT_EQ(antwort->code, 3);
  EXPECT_NE(antwort->ausgabe.find("[ RUN      ] WinLaufKind.DISABLED_Antwortet"),
            std::string::npos);
  // The C runtime's text mode ends its lines the Windows way.
  EXPECT_TRUE(antwort->ausgabe.ends_with("1.0.2\r\n")) << antwort->ausgabe;

  // The child sleeps for 60 seconds, so the 1500 ms limit is what ends the wait.
  EXPECT_EQ(kind("Haengt", std::chrono::milliseconds(1500)).error(),
            "it had not ended within 1500 ms");

  test::TempOrdner tmp;
  const auto fehlt = lauf_abwarten(tmp.pfad() / "fehlt.exe", {}, std::chrono::seconds(5));
  ASSERT_FALSE(fehlt);
  EXPECT_TRUE(fehlt.error().ends_with("(os error 2)")) << fehlt.error();
}

}  // namespace
}  // namespace orvel::host
