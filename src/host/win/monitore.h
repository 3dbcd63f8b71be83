// The monitors of the virtual screen, for the geometry store's check that a
// remembered window can still be seen.
#pragma once

#include <vector>

#include "host/fensterzustand.h"

namespace orvel::host::win {

// Physical pixels on the virtual screen; the process is per-monitor DPI
// aware through its manifest, so nothing here is scaled.
std::vector<Monitor> monitore();

}  // namespace orvel::host::win
