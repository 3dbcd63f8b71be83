/*
 * Checks how the shell reacts to navigation, page loads and downloads, and how einrichten sets up
 * the window at the start. The handlers leave their traces in navigation.log, in the links given
 * to the opener and in the scripts sent to the window, and the tests compare these in order.
 * Zustand links page loads with updates: it holds the version still to be shown and lets the
 * update loop wait for the first dashboard page.
 */
#include "shell/fenster_ereignisse.h"

#include <gtest/gtest.h>

#include "platzhalter.h"
#include "shell/firmen_speicher.h"
#include "shell/seitenaufruf.h"
#include "shell/start.h"
#include "test_app.h"

namespace orvel::shell {
namespace {

using test::mit_werten;

class FensterEreignisse : public ::testing::Test {
 protected:
  // The log's lines in order, each without its time, which ends at the first space. A line without
  // a space would be kept whole, since npos + 1 wraps round to 0.
  std::vector<std::string> log() {
    std::vector<std::string> zeilen;
    std::istringstream in(test::lesen(app.log / "navigation.log"));
    for (std::string z; std::getline(in, z);) zeilen.push_back(z.substr(z.find(' ') + 1));
    return zeilen;
  }
  test::TempOrdner tmp;
  test::TestApp app{tmp.pfad()};
  Zustand zustand;
};

TEST_F(FensterEreignisse, NavigationLogUndOeffner) {
  const std::string firma = mit_werten("https://acme.{D}/x");
  EXPECT_TRUE(navigation_pruefen(app, firma));
  EXPECT_TRUE(navigation_pruefen(app, "orvel://localhost/index.html"));
  // The company's host over plain http is refused inside the window but still handed to the
  // opener.
  EXPECT_FALSE(navigation_pruefen(app, mit_werten("http://acme.{D}/")));
  EXPECT_FALSE(navigation_pruefen(app, "mailto:a@b.de"));
  // Refused and not handed on either: this address is logged but missing from app.geoeffnet below.
  EXPECT_FALSE(navigation_pruefen(app, "file:///etc/passwd"));
  app.oeffner_fehler = "kaputt";  // dropped: the navigation is refused all the same
  EXPECT_FALSE(navigation_pruefen(app, "https://example.com/"));

  EXPECT_EQ(
      log(),
      (std::vector<std::string>{
          "navigation " + firma, "navigation orvel://localhost/index.html",
          mit_werten("navigation blockiert http://acme.{D}/"), "navigation blockiert mailto:a@b.de",
          "navigation blockiert file:///etc/passwd", "navigation blockiert https://example.com/"}));
  // The last link is in the list too, so the opener was tried although it reported an error.
  EXPECT_EQ(app.geoeffnet, (std::vector<std::string>{mit_werten("http://acme.{D}/"),
                                                     "mailto:a@b.de", "https://example.com/"}));
}

TEST_F(FensterEreignisse, NachJedemFertigenLadenKommtDasUpdateWieder) {
  // The last argument tells the start of a load (false) from its end (true).
  seite_geladen(app, zustand, "orvel://localhost/index.html", false);
  seite_geladen(app, zustand, "orvel://localhost/index.html", true);
  EXPECT_TRUE(app.skripte.empty());
  // A wait of 0 ms only asks whether the loop has been released, without blocking the test.
  EXPECT_FALSE(zustand.auf_seite_warten(std::chrono::milliseconds(0)))
      << "the start page alone does not start the update loop";

  // The quotes and the backslash in this version would break out of the script's string if they
  // were not escaped.
  zustand.ausstehende_version_setzen("2.0.0-\"beta\"\\1");
  // The start of a dashboard load is too early for both effects: no script is sent and the loop
  // stays on hold.
  seite_geladen(app, zustand, "https://a.b/", false);
  EXPECT_TRUE(app.skripte.empty());
  EXPECT_FALSE(zustand.auf_seite_warten(std::chrono::milliseconds(0)));
  seite_geladen(app, zustand, "https://a.b/", true);
  EXPECT_TRUE(zustand.auf_seite_warten(std::chrono::milliseconds(0)));
  // A new page knows nothing of the earlier call, so the pending version is sent after each
  // finished load and not just once.
  seite_geladen(app, zustand, "https://a.b/", true);
  // The leading check makes the script do nothing on a page that does not define the function.
  const std::string skript =
      "window.__orvelUpdateAnzeigen && window.__orvelUpdateAnzeigen(\"2.0.0-\\\"beta\\\"\\\\1\")";
  EXPECT_EQ(app.skripte,
            (std::vector<std::pair<std::string, std::string>>{{"main", skript}, {"main", skript}}));
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "seite start orvel://localhost/index.html",
                       "seite fertig orvel://localhost/index.html", "seite start https://a.b/",
                       "seite fertig https://a.b/", "seite fertig https://a.b/"}));
}

TEST_F(FensterEreignisse, DownloadMeldungen) {
  // Log and message get the file name without its folder; the quotes in it are escaped in the
  // script but not in the log.
  download_beendet(app, app.downloads / host::pfad_aus_text("Übersicht \"März\".pdf"), true);
  // Without a path the name is empty, and the log line keeps its trailing space.
  download_beendet(app, std::nullopt, false);
  EXPECT_EQ(log(),
            (std::vector<std::string>{"download ok Übersicht \"März\".pdf", "download fehler "}));
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(app.skripte.size(), 2u);
  EXPECT_EQ(app.skripte[0].second,
            "window.__orvelFeed && window.__orvelFeed(\"Datei gespeichert\", "
            "\"Übersicht \\\"März\\\".pdf\", \"Liegt im Download-Ordner\")");
  EXPECT_EQ(app.skripte[1].second,
            "window.__orvelFeed && window.__orvelFeed(\"Download abgebrochen\", \"\", "
            "\"Bitte erneut versuchen\")");
}

TEST_F(FensterEreignisse, DownloadZielOhneOrdnerBleibtBeimVorschlag) {
  // Only the file name is taken from the suggestion; the folder is replaced by the download
  // folder.
  EXPECT_EQ(download_ziel_waehlen(app, "/tmp/x/bericht.pdf"), app.downloads / "bericht.pdf");
  // An app whose download folder cannot be found. The suggestion must then come back whole, as no
  // better folder is known.
  struct OhneOrdner : test::TestApp {
    using TestApp::TestApp;
    std::expected<std::filesystem::path, std::string> download_ordner() const override {
      return std::unexpected("keiner");
    }
  } ohne{tmp.pfad()};
  EXPECT_EQ(download_ziel_waehlen(ohne, "/tmp/x/bericht.pdf"), "/tmp/x/bericht.pdf");
}

TEST(JsonText, Literale) {
  EXPECT_EQ(json_text("a\"b\\c\n\x01ü"), "\"a\\\"b\\\\c\\n\\u0001ü\"");
  // Text that is not valid UTF-8 becomes an empty literal, so the script around it stays
  // well-formed.
  EXPECT_EQ(json_text("\xff"), "\"\"");
  EXPECT_EQ(seitenfunktion("__orvelFeed", {"t", "", "h"}),
            "window.__orvelFeed && window.__orvelFeed(\"t\", \"\", \"h\")");
}

TEST(Einrichten, StartzeileVorDemFensterUndSkriptOhnePlatzhalter) {
  test::TempOrdner tmp;
  test::TestApp app{tmp.pfad()};
  Zustand zustand;
  ASSERT_TRUE(einrichten(app, zustand));
  ASSERT_EQ(app.fenster.size(), 1u);
  // Refers into app.fenster, which later einrichten calls add to, so the checks on plan belong
  // before them.
  const auto& plan = app.fenster[0];
  EXPECT_EQ(plan.label, "main");
  EXPECT_EQ(plan.inhalt, "orvel://localhost/index.html");
  EXPECT_EQ(plan.titel, "Orvel Dashboard");
  EXPECT_EQ(std::tie(plan.breite, plan.hoehe, plan.min_breite, plan.min_hoehe),
            std::make_tuple(1280, 800, 1024, 700));
  // Both placeholders must be gone, and the two checks below show that version and platform really
  // took their place.
  EXPECT_EQ(plan.init_skript.find("__VERSION__"), std::string::npos);
  EXPECT_EQ(plan.init_skript.find("__PLATTFORM__"), std::string::npos);
  const std::string plattform(host::plattform_wort);
  EXPECT_NE(plan.init_skript.find("version: '1.0.1', plattform: '" + plattform + "'"),
            std::string::npos);
  EXPECT_NE(plan.init_skript.find("1.0.1 (" + plattform + ")"), std::string::npos);
  EXPECT_TRUE(test::lesen(app.log / "navigation.log").ends_with(" start version 1.0.1\n"));

  EXPECT_EQ(app.aufgaben.size(), 1u) << "the update loop";
  EXPECT_EQ(plan.vorverbinden, "") << "no company remembered";

  // The remembered dashboard is worth a connection ahead of time, unless the
  // start page is about to ask for another company.
  const std::string url = test::mit_werten("https://acme.{D}");
  ASSERT_TRUE(firma_speichern(app, url));
  // Calling einrichten again with the same folder plays the next start, now with a company on
  // disk.
  ASSERT_TRUE(einrichten(app, zustand));
  EXPECT_EQ(app.fenster.back().vorverbinden, url);
  wechsel_anfordern(app);
  ASSERT_TRUE(einrichten(app, zustand));
  EXPECT_EQ(app.fenster.back().vorverbinden, "");
  // wechsel_einloesen returns true only while the request exists, so this proves that einrichten
  // looked at it without using it up.
  EXPECT_TRUE(wechsel_einloesen(app)) << "the request is left for the start page";

  test::TestApp ohne_fenster{tmp.pfad()};
  ohne_fenster.fenster_fehler = "kein Fenster";
  // The window's error is passed on as the result of einrichten.
  EXPECT_EQ(einrichten(ohne_fenster, zustand).error(), "kein Fenster");
  EXPECT_TRUE(ohne_fenster.aufgaben.empty()) << "no update check without a window";
}

}  // namespace
}  // namespace orvel::shell
