// Work beside the window.
#pragma once

#include <expected>
#include <functional>
#include <string>

namespace orvel::host::gtk {

// Runs `arbeit` on a detached thread of its own, at a lower CPU priority than
// the window's: on a busy machine an update check or a download then waits
// for the UI thread and the page, not the other way round. It runs at full
// speed when nothing else wants the processor. The error is the system's
// text when no thread could be started.
std::expected<void, std::string> im_hintergrund(std::function<void()> arbeit);

}  // namespace orvel::host::gtk
