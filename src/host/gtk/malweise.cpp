#include "host/gtk/malweise.h"

#include <glib.h>

#include <string_view>
#include <system_error>

namespace orvel::host::gtk {

namespace fs = std::filesystem;

bool hat_render_knoten(const fs::path& ordner) {
  std::error_code ec;
  // A missing or unreadable folder sets ec and counts as having none.
  for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
    if (std::string_view(it->path().filename().native()).starts_with("renderD")) return true;
  return false;
}

void malweise_waehlen() {
  if (hat_render_knoten("/dev/dri")) return;
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  // Unnamed, the engine finds its web processes' render device by setting
  // up a GL display in the window's process, which loads the software
  // rasterizer and its compiler into it only to learn there is none. A name
  // that no device has tells it the same at once.
  g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/kein-render-knoten", FALSE);
}

}  // namespace orvel::host::gtk
