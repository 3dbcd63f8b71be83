// How the engine draws pages: through its GPU compositor where the machine
// has a GPU, else without a compositor, the web process painting each frame
// on the CPU into memory the window shows. Without a GPU the compositor ran
// on a software GL rasterizer in both processes: the window's process set up
// two GL displays before its first web process (0.15 s here), and each web
// process carried the rasterizer (a remembered dashboard, sandboxed, under
// Xvfb: 0.66 s instead of 0.79 s to the painted dashboard; the web process's
// memory 103 MiB instead of 166). WebGL still draws there, on the software
// rasterizer; 3D-transformed elements are drawn flat. Nor does the window's
// process load that rasterizer just to look for a GPU (the dashboard painted
// 0.03 s sooner; the window's process 57 MiB instead of 80).
#pragma once

#include <filesystem>

namespace orvel::host::gtk {

// True when `ordner`, the kernel's DRM device folder, holds a render node:
// the way the engine's web process reaches a GPU of its own, whichever
// display server shows the window.
bool hat_render_knoten(const std::filesystem::path& ordner);

// Leaves the compositor and the engine's own search for a GPU out on a
// machine without a render node, each unless the environment already names
// a choice. The engine's processes take the choice with the environment
// they start with; it changes the environment, so it must run before the
// process has a second thread.
void malweise_waehlen();

}  // namespace orvel::host::gtk
