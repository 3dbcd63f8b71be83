#include "host/grundfarbe.h"

namespace orvel::host {

// ui/index.html's --bg, light and in prefers-color-scheme: dark.
Farbe grundfarbe(bool dunkel) { return dunkel ? Farbe{0x14, 0x16, 0x15} : Farbe{0xfb, 0xf7, 0xf0}; }

}  // namespace orvel::host
