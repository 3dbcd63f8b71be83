// The launcher's activation token of a second start, carried to the running
// shell: a compositor lets a window come forward only with the token that
// the launcher gave the program the user started (XDG_ACTIVATION_TOKEN on
// Wayland, DESKTOP_STARTUP_ID for X11's startup notification).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

namespace orvel::host::gtk {

// The frame kind that precedes the hand-over when the second start has a
// token; a shell that knows no such frame never gets one from its own kind.
inline constexpr std::uint32_t aktivierung_art = 1544;

// "XDG_ACTIVATION_TOKEN=…" and "DESKTOP_STARTUP_ID=…", NUL-separated, for
// each that is set and not empty; empty when neither is.
std::string aktivierung_kodieren(const char* xdg_token, const char* startup_id);

// The token that fits the running shell's display, the other one when only
// that came, else empty.
std::string aktivierung_fuer(std::string_view daten, bool wayland);

// This process's own tokens, from its environment.
std::string eigene_aktivierung();

// Brings `fenster` forward with the token among `tokens` (aktivierung_kodieren)
// that fits its display, or, without one, as the toolkit can.
void aktivieren(GtkWindow* fenster, std::string_view tokens);

}  // namespace orvel::host::gtk
