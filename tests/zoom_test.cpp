// The zoom steps and their store, shared by both windows.
#include "host/zoom.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvel::host {
namespace {

TEST(Zoom, TastenUndSchritte) {
  struct Fall {
    ZoomTaste taste;
    bool strg, alt;
    ZoomSchritt schritt;
  };
  for (const Fall& f : {Fall{ZoomTaste::plus, true, false, ZoomSchritt::groesser},
                        Fall{ZoomTaste::gleich, true, false, ZoomSchritt::groesser},
                        Fall{ZoomTaste::block_plus, true, false, ZoomSchritt::groesser},
                        Fall{ZoomTaste::minus, true, false, ZoomSchritt::kleiner},
                        Fall{ZoomTaste::block_minus, true, false, ZoomSchritt::kleiner},
                        Fall{ZoomTaste::null, true, false, ZoomSchritt::normal},
                        Fall{ZoomTaste::block_null, true, false, ZoomSchritt::normal},
                        // Without Ctrl the key is the page's; with Alt it is
                        // a character of many keyboards (AltGr).
                        Fall{ZoomTaste::plus, false, false, ZoomSchritt::keiner},
                        Fall{ZoomTaste::minus, true, true, ZoomSchritt::keiner},
                        Fall{ZoomTaste::andere, true, false, ZoomSchritt::keiner}})
    EXPECT_EQ(zoom_schritt(f.taste, f.strg, f.alt), f.schritt) << static_cast<int>(f.taste);

  EXPECT_DOUBLE_EQ(zoom_nach(1.0, ZoomSchritt::groesser), 1.1);
  EXPECT_DOUBLE_EQ(zoom_nach(1.0, ZoomSchritt::kleiner), 0.9);
  EXPECT_DOUBLE_EQ(zoom_nach(2.5, ZoomSchritt::normal), 1.0);
  // At the ends it stays; between two steps it goes to the next one.
  EXPECT_DOUBLE_EQ(zoom_nach(3.0, ZoomSchritt::groesser), 3.0);
  EXPECT_DOUBLE_EQ(zoom_nach(0.5, ZoomSchritt::kleiner), 0.5);
  EXPECT_DOUBLE_EQ(zoom_nach(1.3, ZoomSchritt::groesser), 1.5);
  EXPECT_DOUBLE_EQ(zoom_nach(1.3, ZoomSchritt::kleiner), 1.25);
  // An engine's own rounding of a step is that step.
  EXPECT_DOUBLE_EQ(zoom_nach(1.0999999, ZoomSchritt::groesser), 1.25);
  // Beyond the range (an engine's own wheel zoom): back within it.
  EXPECT_DOUBLE_EQ(zoom_nach(5.0, ZoomSchritt::groesser), 3.0);
  EXPECT_DOUBLE_EQ(zoom_nach(5.0, ZoomSchritt::kleiner), 3.0);
  EXPECT_DOUBLE_EQ(zoom_begrenzt(0.25), 0.5);
  EXPECT_DOUBLE_EQ(zoom_begrenzt(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

TEST(Zoom, UrsprungJeSeite) {
  for (auto [url, ursprung] :
       {std::pair{"https://Acme.orvel.de/bericht?x=1#y", "https://acme.orvel.de"},
        std::pair{"https://acme.orvel.de:8443", "https://acme.orvel.de:8443"},
        std::pair{"https://nutzer@acme.orvel.de/", ""},
        std::pair{"orvel://localhost/index.html", "orvel://localhost"},
        std::pair{"about:blank", ""}, std::pair{"data:text/html,x", ""},
        std::pair{"https:///pfad", ""}})
    EXPECT_EQ(zoom_ursprung(url), ursprung) << url;

  ZoomTabelle t;
  EXPECT_TRUE(zoom_merken(t, "https://acme.orvel.de/a", 1.25));
  EXPECT_FALSE(zoom_merken(t, "https://acme.orvel.de/b", 1.25));
  EXPECT_DOUBLE_EQ(zoom_fuer(t, "https://acme.orvel.de/c"), 1.25);
  EXPECT_DOUBLE_EQ(zoom_fuer(t, "https://beta.orvel.de/"), 1.0);
  EXPECT_FALSE(zoom_merken(t, "about:blank", 2.0));
  // Back at 100 %: nothing left to keep.
  EXPECT_TRUE(zoom_merken(t, "https://acme.orvel.de/", 1.0));
  EXPECT_TRUE(t.empty());
}

TEST(Zoom, DateiLesenUndSchreiben) {
  const ZoomTabelle t{{"https://acme.orvel.de", 1.25}, {"orvel://localhost", 0.8}};
  EXPECT_EQ(zoom_tabelle_lesen(zoom_tabelle_schreiben(t)), t);
  // What cannot be a level, or is not an origin, is left out; the rest stays.
  EXPECT_EQ(zoom_tabelle_lesen(R"({"https://acme.orvel.de": 1.5, "https://b.orvel.de": "gross",
                                   "https://c.orvel.de": 40, "https://d.orvel.de": 0.1,
                                   "https://e.orvel.de": 1.0, "https://f.orvel.de/pfad": 2,
                                   "kein ursprung": 2, "https://g.orvel.de": null})"),
            (ZoomTabelle{{"https://acme.orvel.de", 1.5}}));
  for (const char* kaputt : {"", "{", "[1.5]", "\xef\xbb\xbf{}", "1.5"})
    EXPECT_TRUE(zoom_tabelle_lesen(kaputt).empty()) << kaputt;
}

}  // namespace
}  // namespace orvel::host
