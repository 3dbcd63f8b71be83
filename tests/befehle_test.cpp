/*
 * Calls the page's commands through befehl_annehmen, by name and JSON argument text, and checks
 * the answer together with its effects on files, opened links, restarts and background tasks.
 * TestApp collects the links, restarts and tasks, so background work runs only when a test calls
 * an entry of app.aufgaben. Within one test app and zustand live on from call to call, which is
 * what makes the change request, the one-at-a-time updates and the throttling visible.
 */
#include "shell/befehle.h"

#include <gtest/gtest.h>
#include <konfiguration.h>

#include "platzhalter.h"
#include "shell/firmen_speicher.h"
#include "test_app.h"

namespace orvel::shell {
namespace {

namespace fs = std::filesystem;
using test::lesen;
using test::mit_werten;

class Befehle : public ::testing::Test {
 protected:
  // Runs a call and returns its one answer; nullopt when it was not answered.
  std::optional<Ergebnis> rufen(std::string_view name, std::string_view argumente = "") {
    std::optional<Ergebnis> ergebnis;
    int antworten = 0;
    // The callback refers to locals of this call, so a task that answers later must not be run
    // once rufen has returned. That is why the tests leave the installation task in app.aufgaben
    // unrun.
    befehl_annehmen(app, zustand, name, argumente, [&](Ergebnis e) {
      ++antworten;
      ergebnis = std::move(e);
    });
    // No answer is a legal outcome, as for firma_wechseln; two answers are not.
    EXPECT_LE(antworten, 1);
    return ergebnis;
  }
  // Success carries raw JSON, so a text value needs quotes of its own, while a refusal carries
  // plain text.
  Ergebnis ok(std::string text) { return JsonText{std::move(text)}; }
  Ergebnis abgelehnt(std::string text) { return std::unexpected(std::move(text)); }

  test::TempOrdner tmp;
  test::TestApp app{tmp.pfad()};
  Zustand zustand;
  std::string version{konfiguration::version};
};

TEST_F(Befehle, StartModusUndFirmaWechseln) {
  EXPECT_EQ(rufen("start_modus"),
            ok("{\"url\":null,\"wechsel\":false,\"version\":\"" + version + "\"}"));

  // A change request while no company is remembered.
  EXPECT_FALSE(rufen("firma_wechseln").has_value());
  // The command ends in a restart, so the page gets no answer, and the request has to survive in
  // storage until the next start_modus.
  EXPECT_EQ(app.neustarts, 1);
  EXPECT_EQ(rufen("start_modus"),
            ok("{\"url\":null,\"wechsel\":true,\"version\":\"" + version + "\"}"));

  const std::string url = mit_werten("https://acme.{D}");
  EXPECT_EQ(rufen("firma_setzen", R"({"eingabe": " ACME "})"), ok("\"" + url + "\""));
  EXPECT_FALSE(rufen("firma_wechseln", "{}").has_value());
  const std::string mit_url = "{\"url\":\"" + url + "\",\"wechsel\":";
  // The first start_modus after the request reports and uses it up; the second one gets false.
  // Both "null" and empty text pass as no arguments.
  EXPECT_EQ(rufen("start_modus", "null"), ok(mit_url + "true,\"version\":\"" + version + "\"}"));
  EXPECT_EQ(rufen("start_modus"), ok(mit_url + "false,\"version\":\"" + version + "\"}"));
}

TEST_F(Befehle, FirmaSetzenLehntAbOhneZuSpeichern) {
  // Two layers: the optional says whether an answer came, the has_value behind the arrow whether
  // it was a success.
  ASSERT_TRUE(rufen("firma_setzen", R"({"eingabe": "alt"})")->has_value());
  const std::string vorher = lesen(app.daten / "firma.json");

  EXPECT_EQ(rufen("firma_setzen", R"({"eingabe": "evil.com"})"),
            abgelehnt("Nur Adressen unter " + std::string(konfiguration::basis_domain) +
                      " sind möglich — „evil.com“ gehört nicht dazu."));
  EXPECT_EQ(rufen("firma_setzen", R"({"eingabe": ""})"),
            abgelehnt(mit_werten("Bitte die Firmenadresse eingeben, zum Beispiel {B}.{D}")));
  // A refused input must leave the stored company as it was, byte for byte.
  EXPECT_EQ(lesen(app.daten / "firma.json"), vorher);

  // With a file in the folder's place the input is valid but saving fails, and the system's error
  // text becomes the answer.
  fs::remove_all(app.daten);
  test::schreiben(app.daten, "Datei im Weg");
  EXPECT_EQ(rufen("firma_setzen", R"({"eingabe": "acme"})"), abgelehnt(test::datei_statt_ordner()));
}

TEST_F(Befehle, LinkOeffnen) {
  for (const char* url : {"https://example.com/x", "http://example.com", "mailto:a@b.de",
                          "tel:+4930", "https://acme.orvel.de/"}) {
    const std::string args = "{\"url\": \"" + std::string(url) + "\"}";
    EXPECT_EQ(rufen("link_oeffnen", args), ok("null")) << url;
  }
  EXPECT_EQ(app.geoeffnet.size(), 5u);

  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.com",
                          "HTTPS://example.com", ""}) {
    const std::string args = "{\"url\": \"" + std::string(url) + "\"}";
    EXPECT_EQ(rufen("link_oeffnen", args), abgelehnt(std::string(link_meldung))) << url;
  }
  // Still the five from above: refused links do not get as far as the opener.
  EXPECT_EQ(app.geoeffnet.size(), 5u);

  // When the opener itself fails, its text reaches the page unchanged.
  app.oeffner_fehler = "Kein Programm für „tel“ gefunden";
  EXPECT_EQ(rufen("link_oeffnen", R"({"url": "tel:1"})"), abgelehnt(app.oeffner_fehler));
}

TEST_F(Befehle, UpdateBefehleArbeitenImHintergrundUndEinzeln) {
  // A page that calls again and again gets one check at a time, not a
  // thread per call.
  for (int i = 0; i < 600; ++i) EXPECT_EQ(rufen("update_suchen"), ok("null"));
  EXPECT_EQ(app.aufgaben.size(), 1u);
  // A waiting check does not block an installation: the two are limited separately, which makes
  // two tasks.
  EXPECT_FALSE(rufen("update_installieren").has_value()) << "answered later by its task";
  EXPECT_EQ(rufen("update_installieren"), abgelehnt(std::string(installation_laeuft_meldung)));
  EXPECT_EQ(app.aufgaben.size(), 2u);

  // Running the task frees the place for the next check. Finished tasks stay in the list, so the
  // new one is the third, at index 2.
  app.aufgaben[0]();  // the check ends (no endpoint answers here)
  EXPECT_EQ(rufen("update_suchen"), ok("null"));
  EXPECT_EQ(app.aufgaben.size(), 3u);

  // No thread to be had: an answer, not a crash, and the next call may try again.
  app.aufgaben_fehler = "Resource temporarily unavailable";
  // This check has to end first, or the next call would get null for the running one and would not
  // try to start a thread.
  app.aufgaben[2]();
  EXPECT_EQ(rufen("update_suchen"), abgelehnt(app.aufgaben_fehler));
  app.aufgaben_fehler.clear();
  EXPECT_EQ(rufen("update_suchen"), ok("null"));
}

TEST_F(Befehle, FlutenWerdenGedrosselt) {
  int geoeffnet = 0, gespeichert = 0, gedrosselt = 0;
  for (int i = 0; i < 200; ++i) {
    const auto link = rufen("link_oeffnen", R"({"url": "https://example.com/"})");
    const auto firma = rufen("firma_setzen", R"({"eingabe": "acme"})");
    for (const auto* e : {&link, &firma}) {
      // Both calls are valid, so the throttle is the one refusal to expect here.
      if ((*e)->has_value()) continue;
      EXPECT_EQ((*e)->error(), drossel_meldung);
      ++gedrosselt;
    }
    geoeffnet += link->has_value();
    gespeichert += firma->has_value();
  }
  // No time is passed in, so how many calls get through depends on how long the loop takes. At
  // least the first burst of 10 must pass, and not all 200.
  EXPECT_GE(geoeffnet, 10);
  EXPECT_LT(geoeffnet, 200);
  EXPECT_GE(gespeichert, 10);
  EXPECT_LT(gespeichert, 200);
  // 200 rounds with two calls each make 400, so each call was either carried out or throttled.
  EXPECT_EQ(gedrosselt, 400 - geoeffnet - gespeichert);
}

TEST(Drossel, ZehnJeSekundeInSchueben) {
  using namespace std::chrono_literals;
  // Ten calls may pass at once, and after that one more for each 100 ms. Of 50 calls at t0 ten
  // pass, at 50 ms none does, and at 100 ms exactly one.
  Drossel d(10);
  const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
  int erlaubt = 0;
  for (int i = 0; i < 50; ++i) erlaubt += d.erlaubt(t0);
  EXPECT_EQ(erlaubt, 10);
  EXPECT_FALSE(d.erlaubt(t0 + 50ms));
  EXPECT_TRUE(d.erlaubt(t0 + 100ms));
  EXPECT_FALSE(d.erlaubt(t0 + 100ms));
  erlaubt = 0;
  // At ten per second an hour would add up to 36000 calls, but what is saved up stops at 10.
  for (int i = 0; i < 50; ++i) erlaubt += d.erlaubt(t0 + 1h);
  EXPECT_EQ(erlaubt, 10) << "an hour of quiet still allows one burst only";
}

TEST_F(Befehle, FalscheAufrufeLaufenNicht) {
  // Unknown names, a name in the wrong case, missing or wrongly typed arguments, and text that is
  // not JSON. The last row shows that a command without parameters still refuses an array, while
  // it accepts {} or nothing.
  const std::vector<std::pair<std::string, std::string>> faelle = {
      {"gibt_es_nicht", ""},
      {"Start_Modus", ""},
      {"firma_setzen", ""},
      {"firma_setzen", "{}"},
      {"firma_setzen", R"({"eingabe": 5})"},
      {"firma_setzen", R"({"eingabe": null})"},
      {"firma_setzen", R"(["acme"])"},
      {"firma_setzen", "kein json"},
      {"link_oeffnen", R"({"link": "https://example.com"})"},
      {"firma_wechseln", "[1]"},
  };
  for (const auto& [name, args] : faelle) {
    const auto ergebnis = rufen(name, args);
    // A wrong call must be answered with a refusal, not left open, or the page would wait for it.
    ASSERT_TRUE(ergebnis.has_value()) << name << " " << args;
    EXPECT_FALSE(ergebnis->has_value()) << name << " " << args;
  }
  // None of the calls above may have left a trace: no stored company, no change request, no link,
  // no restart.
  EXPECT_FALSE(fs::exists(app.daten / "firma.json"));
  EXPECT_FALSE(fs::exists(app.daten / "wechsel"));
  EXPECT_TRUE(app.geoeffnet.empty());
  EXPECT_EQ(app.neustarts, 0);
  EXPECT_EQ(rufen("gibt_es_nicht"), abgelehnt("Unbekannter Befehl „gibt_es_nicht“."));
  EXPECT_EQ(rufen("firma_setzen", "{}"),
            abgelehnt("Der Befehl „firma_setzen“ braucht das Argument „eingabe“ als Text."));
}

}  // namespace
}  // namespace orvel::shell
