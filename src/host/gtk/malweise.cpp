#include "host/gtk/malweise.h"

#include <glib.h>

#include <string_view>
#include <system_error>

namespace orvel::host::gtk {

namespace fs = std::filesystem;

bool hat_render_knoten(const fs::path& ordner) {
  std::error_code ec;
  for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
    if (std::string_view(it->path().filename().native()).starts_with("renderD")) return true;
  return false;
}

void malweise_waehlen() {
  if (!hat_render_knoten("/dev/dri")) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace orvel::host::gtk
