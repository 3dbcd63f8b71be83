// What the web processes' outpost tells the window: one message per
// main-frame request, carrying the address and whether it is a redirect.
#pragma once

namespace orvel::vorposten {

inline constexpr const char* nachricht = "orvel-hauptrahmen-anfrage";

// Where a refused main-frame request is sent instead: to no scheme at all.
inline constexpr const char* nirgendwo = "orvel-gesperrt://gesperrt/";

}  // namespace orvel::vorposten
