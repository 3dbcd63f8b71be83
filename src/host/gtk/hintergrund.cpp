#include "host/gtk/hintergrund.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace orvel::host::gtk {

std::expected<void, std::string> im_hintergrund(std::function<void()> arbeit) {
  try {
    std::thread([arbeit = std::move(arbeit)] {
      // Linux keeps a nice value per thread, and a new one starts with its
      // creator's. Where it cannot be raised the work still runs, only at
      // the window's priority.
      const auto ich = static_cast<id_t>(gettid());
      errno = 0;
      const int fenster = getpriority(PRIO_PROCESS, ich);
      if (errno == 0) setpriority(PRIO_PROCESS, ich, std::min(fenster + 10, 19));
      arbeit();
    }).detach();
  } catch (const std::system_error& fehler) {
    return std::unexpected(std::string(fehler.what()));
  }
  return {};
}

}  // namespace orvel::host::gtk
