// What the web processes' outpost and the window say to each other.
#pragma once

namespace orvel::vorposten {

// One message per main-frame request, carrying the address and whether it
// is a redirect.
inline constexpr const char* nachricht = "orvel-hauptrahmen-anfrage";

// Where a refused main-frame request is sent instead: to no scheme at all.
inline constexpr const char* nirgendwo = "orvel-gesperrt://gesperrt/";

// The isolated world the door's script runs in, and the page call it
// carries to the window: one JSON text there, one JSON text back.
inline constexpr const char* tuer_welt = "orvel-tuer";
inline constexpr const char* aufruf = "orvel-aufruf";
// The name under which the door's script finds the carrier in its world.
inline constexpr const char* bote = "orvelBote";

}  // namespace orvel::vorposten
