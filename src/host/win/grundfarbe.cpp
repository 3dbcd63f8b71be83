// The start page's background before the first page and between pages: the
// window class paints it until the engine's first frame, and the engine
// paints it (DefaultBackgroundColor) until each page's own. Dark when the
// system's apps are, as the start page then is.
// clang-format off
#include "host/win/fenster_innen.h"
// clang-format on

#include "host/grundfarbe.h"

namespace orvel::host::win {
namespace {

bool dunkles_design() {
  DWORD hell = 1, groesse = sizeof hell;
  const LSTATUS r = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &hell, &groesse);
  return r == ERROR_SUCCESS && hell == 0;
}

}  // namespace

HBRUSH grund_pinsel() {
  const Farbe f = grundfarbe(dunkles_design());
  // Lives as long as the window class, which is the process.
  return CreateSolidBrush(RGB(f.rot, f.gruen, f.blau));
}

void Fenster::Innen::grundfarbe_setzen() {
  Com<ICoreWebView2Controller2> steuerung2;
  if (FAILED(steuerung->QueryInterface(IID_ICoreWebView2Controller2,
                                       reinterpret_cast<void**>(steuerung2.put()))) ||
      !steuerung2)
    return;  // an engine before 1.0.774: its white stays
  const Farbe f = grundfarbe(dunkles_design());
  steuerung2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{255, f.rot, f.gruen, f.blau});
}

}  // namespace orvel::host::win
