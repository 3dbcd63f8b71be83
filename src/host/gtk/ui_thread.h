// Hands work to the GTK main loop from any thread.
#pragma once

#include <functional>

#include "host/neueste_ablage.h"

namespace orvel::host::gtk {

// Runs `arbeit` on the user-interface thread at its next idle moment. Uses
// g_idle_add: g_main_context_invoke would run it on the calling worker
// whenever the main loop is not iterating.
void im_ui_thread(std::function<void()> arbeit);

// Work of which only the newest counts (a progress text): handed in while
// older work still waits for the UI thread, it takes that one's place.
class Neueste {
 public:
  void im_ui_thread(std::function<void()> arbeit);

 private:
  NeuesteAblage<std::function<void()>> ablage_;
};

}  // namespace orvel::host::gtk
