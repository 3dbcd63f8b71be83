// The door's carrier in the web process.
#pragma once

#include <webkit2/webkit-web-extension.h>

namespace orvel::vorposten {

// Gives the door's isolated world, in main frames only, a function that
// carries a page's call to the window and settles with its answer.
void bote_einrichten(WebKitWebExtension* erweiterung);

}  // namespace orvel::vorposten
