// How the engine's web processes paint pages: on the GPU where the machine
// has one, else with the engine's own CPU painter. Without a GPU, the GPU
// path runs on a software GL rasterizer, and there the CPU painter brings a
// page's first screen about a fifth sooner (a remembered dashboard, under
// Xvfb: 1.05 s instead of 1.29 s).
#pragma once

#include <filesystem>

namespace orvel::host::gtk {

// True when `ordner`, the kernel's DRM device folder, holds a render node:
// the way the engine's web process reaches a GPU of its own, whichever
// display server shows the window.
bool hat_render_knoten(const std::filesystem::path& ordner);

// Picks the CPU painter on a machine without a render node, unless the
// environment already names a choice. The engine's processes take the choice
// with the environment they start with; it changes the environment, so it
// must run before the process has a second thread.
void malweise_waehlen();

}  // namespace orvel::host::gtk
