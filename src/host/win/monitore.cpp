/*
 * Passes the result vector's address through the LPARAM, because a lambda that serves as a Win32
 * callback cannot capture.
 */
#include "host/win/monitore.h"

#include <windows.h>

namespace orvel::host::win {

std::vector<Monitor> monitore() {
  std::vector<Monitor> alle;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, RECT*, LPARAM daten) -> BOOL {
        MONITORINFO info{};
        // GetMonitorInfoW needs the size set before the call.
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info)) {
          const RECT& r = info.rcMonitor;
          reinterpret_cast<std::vector<Monitor>*>(daten)->push_back(
              {r.left, r.top, r.right - r.left, r.bottom - r.top});
        }
        // FALSE would end the enumeration, so a failed query skips just that monitor.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&alle));
  return alle;
}

}  // namespace orvel::host::win
