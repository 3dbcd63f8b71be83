// The program's icon in the title bar, the taskbar and Alt+Tab at the sizes
// the monitor's scaling asks for: each taken from the icon file's own
// images (16 … 256 pixels), not one 32-pixel image scaled.
// clang-format off
#include "host/win/fenster_innen.h"
// clang-format on

namespace orvel::host::win {

HICON programm_symbol(bool klein, UINT dpi) {
  const int seite = GetSystemMetricsForDpi(klein ? SM_CXSMICON : SM_CXICON, dpi);
  // LoadImageW picks the file's image nearest that size.
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512),
                                       IMAGE_ICON, seite, seite, LR_DEFAULTCOLOR));
}

void symbole_setzen(HWND fenster) {
  const UINT dpi = GetDpiForWindow(fenster);
  for (const bool klein : {false, true}) {
    HICON neu = programm_symbol(klein, dpi);
    if (!neu) continue;
    const auto alt = reinterpret_cast<HICON>(SendMessageW(
        fenster, WM_SETICON, klein ? ICON_SMALL : ICON_BIG, reinterpret_cast<LPARAM>(neu)));
    // The class's icons are not ours to destroy; the ones set before are.
    if (alt && alt != reinterpret_cast<HICON>(GetClassLongPtrW(fenster, GCLP_HICON)) &&
        alt != reinterpret_cast<HICON>(GetClassLongPtrW(fenster, GCLP_HICONSM)))
      DestroyIcon(alt);
  }
}

}  // namespace orvel::host::win
