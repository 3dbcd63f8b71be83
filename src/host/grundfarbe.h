// The colour the window and the engine paint before the first page and
// between pages: the start page's own background, so no white flashes at
// start or while a page loads.
#pragma once

#include <cstdint>

namespace orvel::host {

struct Farbe {
  std::uint8_t rot, gruen, blau;
  bool operator==(const Farbe&) const = default;
};

// The start page's --bg in the system's light or dark appearance.
Farbe grundfarbe(bool dunkel);

}  // namespace orvel::host
