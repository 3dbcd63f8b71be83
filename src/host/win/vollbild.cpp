// Fullscreen in the Windows window. The engine only reports a page's
// fullscreen; the host makes the window cover its monitor for it, and for
// its own fullscreen (F11, or as the window was left), and gives the window
// back its frame and place afterwards. The decisions are host/vollbild.h's.
// clang-format off
#include "host/win/fenster_innen.h"
// clang-format on

namespace orvel::host::win {

void Fenster::Innen::vollbild_anmelden() {
  auto* h = rueckruf<ICoreWebView2ContainsFullScreenElementChangedEventHandler, ICoreWebView2*,
                     IUnknown*>(IID_ICoreWebView2ContainsFullScreenElementChangedEventHandler,
                                [this](ICoreWebView2* von, IUnknown*) {
                                  BOOL an = FALSE;
                                  if (von && SUCCEEDED(von->get_ContainsFullScreenElement(&an))) {
                                    vollbild.seite = an != FALSE;
                                    vollbild_anwenden();
                                  }
                                  return S_OK;
                                });
  EventRegistrationToken marke;
  ansicht->add_ContainsFullScreenElementChanged(h, &marke);
  h->Release();
}

void Fenster::Innen::vollbild_tun(VollbildTat tat) {
  switch (tat) {
    case VollbildTat::nichts:
      return;
    case VollbildTat::eigenes_an:
    case VollbildTat::eigenes_aus:
      vollbild.eigenes = tat == VollbildTat::eigenes_an;
      vollbild_anwenden();
      return;
    case VollbildTat::seite_verlassen:
      // The page's own way out; the engine then reports the change.
      skript("document.exitFullscreen()");
      return;
  }
}

void Fenster::Innen::vollbild_anwenden() {
  const bool soll = vollbild.an();
  if (soll && !im_vollbild) {
    vorher_platz.length = sizeof vorher_platz;
    GetWindowPlacement(hwnd, &vorher_platz);
    vorher_stil = GetWindowLongPtrW(hwnd, GWL_STYLE);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    im_vollbild = true;
    if (geometrie) geometrie->vollbild(vollbild, vorher_platz.showCmd == SW_SHOWMAXIMIZED);
    SetWindowLongPtrW(hwnd, GWL_STYLE, vorher_stil & ~WS_OVERLAPPEDWINDOW);
    const RECT& m = monitor.rcMonitor;
    SetWindowPos(hwnd, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else if (!soll && im_vollbild) {
    SetWindowLongPtrW(hwnd, GWL_STYLE, vorher_stil);
    SetWindowPlacement(hwnd, &vorher_platz);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    im_vollbild = false;
  }
  if (geometrie)
    geometrie->vollbild(vollbild, im_vollbild && vorher_platz.showCmd == SW_SHOWMAXIMIZED);
}

}  // namespace orvel::host::win
