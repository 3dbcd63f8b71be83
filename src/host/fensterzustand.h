// The window geometry file .window-state.json and the rules around it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::host {

enum Geometrie : std::uint32_t {
  groesse = 1,
  position = 2,
  maximiert = 4,
  sichtbar = 8,
  rahmen = 16,
  vollbild = 32,
  alle_geometrie = 63,
};

struct FensterZustand {
  std::uint32_t width = 0, height = 0;  // inner size, physical pixels
  std::int32_t x = 0, y = 0;            // outer position, physical pixels
  std::int32_t prev_x = 0, prev_y = 0;  // the position before the last move
  bool maximized = false, visible = true, decorated = true, fullscreen = false;

  bool operator==(const FensterZustand&) const = default;
  bool leer() const { return *this == FensterZustand{}; }
};

using FensterTabelle = std::map<std::string, FensterZustand, std::less<>>;

// A usable file gives its table; anything else gives an empty one.
FensterTabelle tabelle_lesen(std::string_view json_text);
// Two blanks per level, one member per line, members in the fixed order.
std::string tabelle_schreiben(const FensterTabelle& tabelle);

struct Monitor {
  std::int32_t x, y, breite, hoehe;  // physical pixels
};

struct Masse {
  std::int32_t breite = 0, hoehe = 0;
  bool operator==(const Masse&) const = default;
};

// `wunsch` made to fit into `platz` (a monitor's work area less the
// window's frame): each side the smaller of the two, never below one pixel.
// A window's smallest size and a saved size both go through it, so the
// bottom of a window never lies out of reach on a small screen.
Masse eingepasst(Masse wunsch, Masse platz);

// True when a corner of the stored window lies on a present monitor.
bool auf_einem_monitor(const FensterZustand& z, const std::vector<Monitor>& monitore);

}  // namespace orvel::host
