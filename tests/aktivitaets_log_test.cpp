/*
 * Checks how lines reach navigation.log: their form, the creation of folder and file, the size
 * limit, and the loss of a line when something blocks the path. The fixture gives each test a
 * fresh TestApp; a test calls log_schreiben and then reads the file back. The time at the start of
 * a line changes from run to run, so it is checked loosely and cut off before the text is
 * compared.
 */
#include "shell/aktivitaets_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_app.h"

namespace orvel::shell {
namespace {

namespace fs = std::filesystem;
using test::lesen;

class AktivitaetsLog : public ::testing::Test {
 protected:
  // Declaration order matters here: app takes its path from tmp, and datei takes its folder from
  // app.log.
  test::TempOrdner tmp;
  test::TestApp app{tmp.pfad()};
  // Worked out once; a test that moves app.log afterwards has to build the path again.
  fs::path datei = app.log / "navigation.log";

  // The line's text after the time, which the test checks for plausibility.
  static std::string ohne_zeit(const std::string& zeile) {
    // Read after the line was written, despite the name, so the difference is normally zero or
    // slightly negative.
    const auto vorher = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const size_t leer = zeile.find(' ');
    // stoll throws when the line does not start with a number, so an empty file also fails the
    // test here.
    const long long sekunden = std::stoll(zeile.substr(0, leer));
    EXPECT_LE(std::abs(sekunden - vorher), 5);
    return zeile.substr(leer + 1);
  }
};

TEST(LogZeile, Format) {
  using namespace std::chrono;
  // The fraction is cut off, not rounded: 1700000000.999 seconds still print as 1700000000.
  EXPECT_EQ(log_zeile(system_clock::time_point(seconds(1700000000) + milliseconds(999)), "a b"),
            "1700000000 a b\n");
  // Times before 1970 are held at 0 instead of printing a minus sign.
  EXPECT_EQ(log_zeile(system_clock::time_point(seconds(-5)), "x"), "0 x\n");
  EXPECT_EQ(log_zeile(system_clock::time_point(seconds(0)), ""), "0 \n");
}

TEST_F(AktivitaetsLog, ErsterAufrufLegtOrdnerUndDateiAn) {
  log_schreiben(app, "download ok Müller Übersicht.pdf");
  EXPECT_EQ(ohne_zeit(lesen(datei)), "download ok Müller Übersicht.pdf\n");
  log_schreiben(app, "start version 1.0.1");
  const std::string inhalt = lesen(datei);
  EXPECT_EQ(std::count(inhalt.begin(), inhalt.end(), '\n'), 2);
  EXPECT_TRUE(inhalt.ends_with(" start version 1.0.1\n"));
}

TEST_F(AktivitaetsLog, GroessenGrenze) {
  fs::create_directories(app.log);
  // A file of exactly log_grenze bytes is still appended to, so it may end up over the limit by
  // one line.
  test::schreiben(datei, std::string(log_grenze, 'a'));
  log_schreiben(app, "bleibt");
  EXPECT_GT(fs::file_size(datei), log_grenze);
  EXPECT_TRUE(lesen(datei).starts_with("aaaa"));

  // One byte more and the old content is dropped, leaving the new line as the whole file.
  test::schreiben(datei, std::string(log_grenze + 1, 'a'));
  log_schreiben(app, "neu");
  EXPECT_EQ(ohne_zeit(lesen(datei)), "neu\n");
}

TEST_F(AktivitaetsLog, VersperrterOrdnerVerliertNurDieZeile) {
  // A file stands where the folder belongs; it must keep its content.
  test::schreiben(app.log, "Datei im Weg");
  log_schreiben(app, "verloren");
  EXPECT_EQ(lesen(app.log), "Datei im Weg");

  app.log = tmp.pfad() / "ordner";
  // Now the folder is fine, but a directory has the log file's name.
  fs::create_directories(app.log / "navigation.log");
  log_schreiben(app, "verloren");
  EXPECT_TRUE(fs::is_directory(app.log / "navigation.log"));

#ifndef _WIN32
  // A pipe in its place, read by nobody (or by an attacker): the line is
  // lost at once instead of stalling the window.
  fs::remove(app.log / "navigation.log");
  ASSERT_EQ(::mkfifo((app.log / "navigation.log").c_str(), 0600), 0);
  log_schreiben(app, "verloren");
  EXPECT_TRUE(fs::is_fifo(app.log / "navigation.log"));
#endif
}

}  // namespace
}  // namespace orvel::shell
