// The hand-over payload of a second start, the window geometry file, the
// built-in pages, the status slot, and what a window does when its engine
// fails.
#include <gtest/gtest.h>

#include "host/ausfall.h"
#include "host/eigene_seiten.h"
#include "host/fensterzustand.h"
#include "host/neueste_ablage.h"
#include "host/uebergabe.h"

namespace orvel::host {
namespace {

TEST(Uebergabe, HinUndZurueck) {
  // The empty argument and the one containing | are the hard cases: both must come back unchanged
  // and in their places.
  const std::vector<std::string> args = {"/opt/orvel/orvel-desktop", "", "Grüße «x»", "a|b",
                                         "--x=1"};
  // The folder comes first, and each argument follows after a NUL byte. An empty argument
  // therefore shows as two NUL bytes in a row.
  const std::string daten = uebergabe_kodieren("/home/anna/Über", args);
  using namespace std::string_literals;
  // The s suffix keeps the whole literal; as a plain C string it would end at the first NUL byte.
  EXPECT_EQ(daten, "/home/anna/Über\0/opt/orvel/orvel-desktop\0\0Grüße «x»\0a|b\0--x=1"s);
  const auto u = uebergabe_lesen(uebergabe_art, daten);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->arbeitsordner, "/home/anna/Über");
  EXPECT_EQ(u->argumente, args);
}

TEST(Uebergabe, AndereArten) {
  // The old kind separates with | and ends at the first NUL byte, so "rest|x" is ignored. The
  // length 20 is needed to carry the text past that NUL into the string.
  const auto alt = uebergabe_lesen(uebergabe_art_alt, std::string("/tmp|prog|a b\0rest|x", 20));
  ASSERT_TRUE(alt);
  EXPECT_EQ(alt->arbeitsordner, "/tmp");
  EXPECT_EQ(alt->argumente, (std::vector<std::string>{"prog", "a b"}));
  // Kinds other than the two known ones give nothing, whatever their data.
  EXPECT_FALSE(uebergabe_lesen(1544, "x"));
  EXPECT_FALSE(uebergabe_lesen(0, ""));
  // Five bytes with an invalid 0xFF among them: it is replaced by U+FFFD, and the rest of the
  // payload is still read.
  const auto kaputt = uebergabe_lesen(uebergabe_art, std::string("/t\xff\0p", 5));
  ASSERT_TRUE(kaputt);
  EXPECT_EQ(kaputt->arbeitsordner, "/t\uFFFD");
  // Without a NUL byte the text is the folder alone and the argument list is empty.
  const auto nur_ordner = uebergabe_lesen(uebergabe_art, "/tmp");
  EXPECT_TRUE(nur_ordner->argumente.empty());
}

TEST(FensterZustand, DateiFormat) {
  FensterTabelle t;
  // The values follow the order of the file: size, position, previous position, then maximized,
  // visible, decorated and fullscreen.
  t["main"] = FensterZustand{1280, 800, -5, 20, 3, 4, true, true, false, false};
  const std::string text = tabelle_schreiben(t);
  // The text is compared exactly, so indentation, member order and the missing final newline are
  // part of the format.
  EXPECT_EQ(
      text,
      "{\n  \"main\": {\n    \"width\": 1280,\n    \"height\": 800,\n    \"x\": -5,\n    \"y\": "
      "20,\n"
      "    \"prev_x\": 3,\n    \"prev_y\": 4,\n    \"maximized\": true,\n    \"visible\": true,\n"
      "    \"decorated\": false,\n    \"fullscreen\": false\n  }\n}");
  EXPECT_EQ(tabelle_lesen(text), t);
  EXPECT_EQ(tabelle_schreiben({}), "{}");
}

TEST(FensterZustand, UnbrauchbareDateienSindLeer) {
  // A valid entry that several bad cases below change in one place only. It is read first to prove
  // that it is accepted, so a refusal there comes from that change.
  const std::string gut =
      R"({"main":{"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})";
  EXPECT_EQ(tabelle_lesen(gut).size(), 1u);
  // The bounds are those of 32-bit numbers: sizes are unsigned, so -1 and 4294967296 (2^32) fail,
  // and positions are signed, so 2147483648 (2^31) fails. A 0 is not taken for false, and bytes
  // before or after the JSON spoil it. The result is an empty table, not a half-filled entry.
  for (
      const std::string& schlecht :
      {std::string(""), std::string("kaputt"), std::string("[]"), std::string(R"({"main":5})"),
       std::string(R"({"main":{"width":1}})"),
       std::string(
           R"({"main":{"width":-1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})"),
       std::string(
           R"({"main":{"width":4294967296,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})"),
       std::string(
           R"({"main":{"width":1,"height":2,"x":2147483648,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})"),
       std::string(
           R"({"main":{"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":0,"visible":true,"decorated":true,"fullscreen":false}})"),
       gut + "x", "\xEF\xBB\xBF" + gut, gut + std::string("\0x", 2)})
    EXPECT_TRUE(tabelle_lesen(schlecht).empty()) << schlecht;
  EXPECT_TRUE(FensterZustand{}.leer());
  // A width of 1 with a height of 0 already counts as not empty.
  EXPECT_FALSE((FensterZustand{1, 0, 0, 0, 0, 0, false, true, true, false}).leer());
}

TEST(FensterZustand, EckeAufEinemMonitor) {
  // Given as x, y, width and height: the second monitor stands to the right of the first and
  // covers x from 1920 up to, but not including, 3200.
  const std::vector<Monitor> zwei = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // An 800 × 600 window at the given place, so its far corner lies at x + 800, y + 600.
  const auto z = [](int x, int y) {
    return FensterZustand{800, 600, x, y, 0, 0, false, true, true, false};
  };
  EXPECT_TRUE(auf_einem_monitor(z(100, 100), zwei));
  EXPECT_TRUE(auf_einem_monitor(z(2500, 500), zwei));
  EXPECT_TRUE(auf_einem_monitor(z(-700, -500), zwei));  // the bottom-right corner is on screen
  EXPECT_TRUE(auf_einem_monitor(z(-800, -600), zwei));  // a corner on the edge counts
  // One pixel further and the far corner is at (-1, -1), outside both monitors.
  EXPECT_FALSE(auf_einem_monitor(z(-801, -601), zwei));
  // 1920 + 1280 = 3200 is the first column past the second monitor: the near edge belongs to a
  // monitor, the far edge does not.
  EXPECT_FALSE(auf_einem_monitor(z(3200, 0), zwei));  // a monitor that is gone
  // With no monitors known, no position counts as visible.
  EXPECT_FALSE(auf_einem_monitor(z(100, 100), {}));
}

// A 1024 × 700 minimum on screens whose work area, less the frame, is
// smaller, and a degenerate work area that must not leave a zero size.
TEST(FensterZustand, EingepasstInDieArbeitsflaeche) {
  // Width and height are cut down separately, each to the smaller of wish and room: 1024 × 700 in
  // 1024 × 570 loses height only. Room of 0 or -20 gives 1, so the size stays positive.
  const struct {
    Masse wunsch, platz, ergebnis;
  } faelle[] = {
      {{1024, 700}, {1920, 1040}, {1024, 700}}, {{1024, 700}, {1024, 570}, {1024, 570}},
      {{1024, 700}, {1366, 705}, {1024, 700}},  {{1400, 900}, {1356, 690}, {1356, 690}},
      {{1024, 700}, {0, -20}, {1, 1}},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(eingepasst(f.wunsch, f.platz), f.ergebnis) << f.platz.breite << "x" << f.platz.hoehe;
}

// The Windows web view serves the built-in page at https://orvel.localhost;
// the shell's rules and grants know it as orvel://localhost.
TEST(EigeneSeiten, AdressenHinUndZurueck) {
  EXPECT_EQ(als_webview2_url("orvel://localhost/index.html"), "https://orvel.localhost/index.html");
  EXPECT_EQ(als_shell_url("https://orvel.localhost/index.html?x#y"),
            "orvel://localhost/index.html?x#y");
  // Scheme and host are matched without regard to case, and the result has them in lower case.
  EXPECT_EQ(als_shell_url("HTTPS://ORVEL.LOCALHOST/"), "orvel://localhost/");
  // Only the exact host over https, followed by a slash, is translated. A longer host, a
  // subdomain, http or a missing slash comes back unchanged.
  for (const char* fremd :
       {"https://orvel.localhost.evil.example/", "https://acme.orvel.localhost/",
        "http://orvel.localhost/", "https://orvel.localhost", ""})
    EXPECT_EQ(als_shell_url(fremd), fremd);
  EXPECT_EQ(als_webview2_url("https://acme.dashboard.localhost/"),
            "https://acme.dashboard.localhost/");

  // The path must be / or /index.html, with any query or fragment after it. The https form does
  // not count, so an address from the Windows web view has to go through als_shell_url first.
  EXPECT_TRUE(ist_startseite("orvel://localhost/"));
  EXPECT_TRUE(ist_startseite("orvel://localhost/index.html?firma=1#x"));
  for (const char* nicht : {"orvel://localhost/geheim.txt", "orvel://localhost/index.html/..",
                            "orvel://evil/index.html", "https://orvel.localhost/index.html"})
    EXPECT_FALSE(ist_startseite(nicht)) << nicht;
}

TEST(EigeneSeiten, VorverbindungNurZumUrsprung) {
  // Only scheme, host and port enter the header; path, query and fragment are dropped. An
  // unsuitable address gives an empty text instead of an error.
  EXPECT_EQ(vorverbindungs_kopf("https://acme.dashboard.localhost/"),
            "<https://acme.dashboard.localhost>; rel=preconnect");
  EXPECT_EQ(vorverbindungs_kopf("https://acme.orvel.de:8443/a/b?c#d"),
            "<https://acme.orvel.de:8443>; rel=preconnect");
  // Nothing that could end the header's address or add a parameter of its own.
  for (const char* nein :
       {"", "http://acme.orvel.de/", "https://", "https://a>;rel=preload.orvel.de/",
        "https://user@acme.orvel.de/", "https://acme.orvel.de:/", "https://acme.orvel.de:84x/",
        "https://[::1]/", "https://acme.orvel.de, <https://evil.example>", "orvel://localhost/",
        "https://acme.orvel.de\r\nSet-Cookie: x=1"})
    EXPECT_EQ(vorverbindungs_kopf(nein), "") << nein;
}

// The host posts to its UI thread only when ablegen says so, and that one
// fetch runs the newest text: however many came in between, one post each.
TEST(NeuesteAblage, NurDieNeuesteWartet) {
  NeuesteAblage<std::string> ablage;
  EXPECT_EQ(ablage.abholen(), std::nullopt);
  EXPECT_TRUE(ablage.ablegen("1 %"));
  // A text is already waiting, so its fetch has been posted; this one replaces the text and needs
  // no second post.
  EXPECT_FALSE(ablage.ablegen("2 %"));
  EXPECT_FALSE(ablage.ablegen("3 %"));
  EXPECT_EQ(ablage.abholen(), "3 %");
  // Fetching empties the place, which is why the next ablegen returns true again.
  EXPECT_EQ(ablage.abholen(), std::nullopt);
  EXPECT_TRUE(ablage.ablegen("4 %"));
}

}  // namespace
}  // namespace orvel::host

namespace orvel::host {
namespace {

TEST(Ausfall, ZweiterAbsturzKurzDanachWirdGemeldetStattWiederholt) {
  using namespace std::chrono_literals;
  // A zero time on purpose: the first crash must count as the first even when it happens at the
  // clock's default value.
  const Ausfallwaechter::Zeit t0{};
  Ausfallwaechter w;
  EXPECT_EQ(w.melden(Ausfallart::anderes, t0), Massnahme::nichts);
  // A hang is only shown and does not count as a crash, so the crash that follows at the same
  // moment still gets its reload.
  EXPECT_EQ(w.melden(Ausfallart::seite_haengt, t0), Massnahme::haengt_zeigen);
  EXPECT_EQ(w.melden(Ausfallart::seite_beendet, t0), Massnahme::neu_laden);
  // Crashes of the page and of the browser count together: this one comes 5 s after the other
  // kind, so the window gives up.
  EXPECT_EQ(w.melden(Ausfallart::browser_beendet, t0 + 5s), Massnahme::aufgeben);
  // Long after the last one: recovered again on its own.
  EXPECT_EQ(w.melden(Ausfallart::browser_beendet, t0 + 5s + Ausfallwaechter::frist),
            Massnahme::neu_aufbauen);
  // The user chose to reload: the next crash is met afresh.
  w.vergessen();
  EXPECT_EQ(w.melden(Ausfallart::seite_beendet, t0 + 30s), Massnahme::neu_laden);
  EXPECT_EQ(w.melden(Ausfallart::seite_haengt, t0 + 31s), Massnahme::haengt_zeigen);
  // Two seconds after the crash at 30 s; the hang in between neither resets nor extends anything.
  EXPECT_EQ(w.melden(Ausfallart::seite_beendet, t0 + 32s), Massnahme::aufgeben);
}

TEST(Ausfall, DownloadNurVonEinerAdresseDesFensters) {
  // Stands in for the rule about which addresses the window may show; download_erlaubt asks it
  // about the source.
  const auto darf_zeigen = [](std::string_view url) {
    return url.starts_with("https://acme.orvel.de/") || url.starts_with("orvel://localhost/");
  };
  for (const auto& [quelle, erlaubt] : std::vector<std::pair<std::string, bool>>{
           {"https://acme.orvel.de/export.csv", true},
           {"blob:https://acme.orvel.de/0b7e-11", true},
           {"orvel://localhost/index.html", true},
           {"https://fremd.example/x.exe", false},
           {"blob:https://fremd.example/0b7e", false},
           {"blob:null/0b7e", false},
           {"data:text/plain,https://acme.orvel.de/", false},
           {"about:blank", false},
           {"", false},
       })
    EXPECT_EQ(download_erlaubt(quelle, darf_zeigen), erlaubt) << quelle;
}

}  // namespace
}  // namespace orvel::host
