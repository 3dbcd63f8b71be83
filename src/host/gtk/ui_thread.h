// Hands work to the GTK main loop from any thread.
#pragma once

#include <functional>

namespace orvel::host::gtk {

// Runs `arbeit` on the user-interface thread at its next idle moment. Uses
// g_idle_add: g_main_context_invoke would run it on the calling worker
// whenever the main loop is not iterating.
void im_ui_thread(std::function<void()> arbeit);

}  // namespace orvel::host::gtk
