// Closing the Windows window asks the page first, as a browser's tab does.
// The engine has no close that asks (closing its controller tears the page
// down without beforeunload), but every navigation asks the page, with the
// engine's own "leave site?" dialog where the page wants it: the window's
// close becomes a navigation to about:blank, and only once the engine
// starts it (the page let go) does the window close, without loading it.
// A user who stays hears nothing more from the engine; the window stays.
// Only the user's close asks: a session end, an update's restart and a
// company change end the process another way.
// clang-format off
#include "host/win/fenster_innen.h"
// clang-format on

#include <utility>

namespace orvel::host::win {

namespace {
constexpr wchar_t leer[] = L"about:blank";
}

bool Fenster::Innen::schliessen_erlaubt() {
  // No page to ask, or one that cannot answer (hung, crashed: the strip says
  // so), or one that let go already.
  if (darf_schliessen || !ansicht || hinweis_an) return true;
  if (FAILED(ansicht->Navigate(leer))) return true;
  schliessen_gefragt = true;
  return false;
}

bool Fenster::Innen::schliessen_navigation(const std::wstring& uri,
                                           ICoreWebView2NavigationStartingEventArgs* args) {
  if (!std::exchange(schliessen_gefragt, false)) return false;
  // Another navigation came first: the user went on working.
  if (uri != leer) return false;
  args->put_Cancel(TRUE);
  darf_schliessen = true;
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  return true;
}

}  // namespace orvel::host::win
