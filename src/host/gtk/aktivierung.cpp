/*
 * Packs the launcher's tokens into one string, unpacks it again and uses the fitting token to
 * bring a window forward. Encoder and decoder share the two name prefixes and the NUL separator,
 * so a change to either must be made on both sides.
 */
#include "host/gtk/aktivierung.h"

#include <cstdlib>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace orvel::host::gtk {
namespace {

constexpr std::string_view xdg_name = "XDG_ACTIVATION_TOKEN=";
constexpr std::string_view startup_name = "DESKTOP_STARTUP_ID=";

bool wayland_anzeige(GdkDisplay* anzeige) {
#ifdef GDK_WINDOWING_WAYLAND
  return GDK_IS_WAYLAND_DISPLAY(anzeige);
#else
  (void)anzeige;
  return false;
#endif
}

}  // namespace

std::string aktivierung_kodieren(const char* xdg_token, const char* startup_id) {
  std::string daten;
  auto anhaengen = [&](std::string_view name, const char* wert) {
    // getenv gives null for an unset variable; skipping it here also keeps stray separators out.
    if (!wert || !*wert) return;
    if (!daten.empty()) daten += '\0';
    daten += name;
    daten += wert;
  };
  anhaengen(xdg_name, xdg_token);
  anhaengen(startup_name, startup_id);
  return daten;
}

std::string aktivierung_fuer(std::string_view daten, bool wayland) {
  std::string xdg, startup;
  // Entries may come in either order; unknown names are ignored, and a repeated name overwrites
  // the earlier value.
  while (!daten.empty()) {
    const size_t ende = daten.find('\0');
    const std::string_view teil = daten.substr(0, ende);
    if (teil.starts_with(xdg_name)) xdg = teil.substr(xdg_name.size());
    if (teil.starts_with(startup_name)) startup = teil.substr(startup_name.size());
    // The last entry has no NUL after it; without this break, npos + 1 would wrap to 0 and the
    // loop would never end.
    if (ende == std::string_view::npos) break;
    daten.remove_prefix(ende + 1);
  }
  const std::string& erst = wayland ? xdg : startup;
  // With wayland true and only DESKTOP_STARTUP_ID=abc, xdg is empty and the result is "abc".
  return erst.empty() ? (wayland ? startup : xdg) : erst;
}

std::string eigene_aktivierung() {
  return aktivierung_kodieren(std::getenv("XDG_ACTIVATION_TOKEN"),
                              std::getenv("DESKTOP_STARTUP_ID"));
}

void aktivieren(GtkWindow* fenster, std::string_view tokens) {
  gtk_window_deiconify(fenster);
  GdkDisplay* anzeige = gtk_widget_get_display(GTK_WIDGET(fenster));
  const std::string token = aktivierung_fuer(tokens, wayland_anzeige(anzeige));
  if (!token.empty()) {
    if (wayland_anzeige(anzeige)) {
#ifdef GDK_WINDOWING_WAYLAND
      // Used up by the next focus request, which present makes.
      gdk_wayland_display_set_startup_notification_id(anzeige, token.c_str());
#endif
    } else {
      // On X11 the id's time stamp is what lets the window manager give
      // focus; it also ends the launcher's busy cursor.
      gtk_window_set_startup_id(fenster, token.c_str());
    }
  }
  gtk_window_present(fenster);
}

}  // namespace orvel::host::gtk
