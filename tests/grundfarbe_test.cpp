#include "host/grundfarbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace orvel::host {
namespace {

std::string css_farbe(Farbe f) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", f.rot, f.gruen, f.blau);
  return text;
}

// What the window paints before a page is the start page's own background:
// a change of the page's colours that forgets the window shows as a flash.
TEST(Grundfarbe, IstDerHintergrundDerStartseite) {
  std::ifstream datei(std::string(ORVEL_QUELLE) + "/ui/index.html");
  std::stringstream text;
  text << datei.rdbuf();
  const std::string seite = text.str();
  const size_t dunkel = seite.find("prefers-color-scheme: dark");
  ASSERT_NE(dunkel, std::string::npos);
  const size_t hell_an = seite.find("--bg: " + css_farbe(grundfarbe(false)));
  const size_t dunkel_an = seite.find("--bg: " + css_farbe(grundfarbe(true)));
  EXPECT_LT(hell_an, dunkel);
  EXPECT_NE(dunkel_an, std::string::npos);
  EXPECT_GT(dunkel_an, dunkel);
}

}  // namespace
}  // namespace orvel::host
