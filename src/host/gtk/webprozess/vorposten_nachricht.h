// What the web processes' outpost tells the window: one message per
// main-frame request, carrying the address and whether it is a redirect.
#pragma once

namespace orvel::vorposten {

inline constexpr const char* nachricht = "orvel-hauptrahmen-anfrage";

}  // namespace orvel::vorposten
