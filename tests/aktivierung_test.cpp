#include "host/gtk/aktivierung.h"

#include <gtest/gtest.h>

namespace orvel::host::gtk {
namespace {

TEST(Aktivierung, DerTokenDerZurAnzeigePasst) {
  struct Fall {
    const char* xdg;
    const char* startup;
    bool wayland;
    std::string erwartet;
  };
  const Fall faelle[] = {
      {"wl-1", "x11_TIME42", true, "wl-1"},
      {"wl-1", "x11_TIME42", false, "x11_TIME42"},
      // A launcher that gives only one: it is the only chance there is.
      {nullptr, "x11_TIME42", true, "x11_TIME42"},
      {"wl-1", nullptr, false, "wl-1"},
      {"", "", true, ""},
      {nullptr, nullptr, false, ""},
      // Tokens are opaque: an '=' in one is part of it.
      {"a=b==", nullptr, true, "a=b=="},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(aktivierung_fuer(aktivierung_kodieren(f.xdg, f.startup), f.wayland), f.erwartet)
        << (f.xdg ? f.xdg : "-") << " / " << (f.startup ? f.startup : "-");
}

TEST(Aktivierung, FremdeEintraegeZaehlenNicht) {
  using namespace std::string_literals;
  EXPECT_EQ(aktivierung_fuer("PATH=/bin\0XDG_ACTIVATION_TOKEN=t\0"s, true), "t");
  EXPECT_EQ(aktivierung_fuer("XDG_ACTIVATION_TOKENt"s, true), "");
  EXPECT_EQ(aktivierung_fuer(""s, false), "");
}

}  // namespace
}  // namespace orvel::host::gtk
