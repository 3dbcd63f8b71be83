#include "host/win/geometrie.h"

#include "host/datei.h"
#include "host/win/monitore.h"

namespace orvel::host::win {

namespace fs = std::filesystem;

namespace {

// The outer size for an inner size in physical pixels: the frame at the
// window's own DPI.
SIZE aussen(HWND fenster, std::uint32_t breite, std::uint32_t hoehe) {
  RECT r{0, 0, static_cast<LONG>(breite), static_cast<LONG>(hoehe)};
  AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(fenster, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(fenster, GWL_EXSTYLE)),
                           GetDpiForWindow(fenster));
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

Geometrie::Geometrie(fs::path ordner) : datei_(std::move(ordner) / ".window-state.json") {
  // A window table of any sensible size fits many times over.
  if (const auto text = ganz_lesen(datei_, 1024 * 1024)) tabelle_ = tabelle_lesen(*text);
}

void Geometrie::aktualisieren(HWND fenster, FensterZustand& z) const {
  z.fullscreen = vollbild_.gespeichert();
  z.visible = IsWindowVisible(fenster);
  // Fullscreen takes the frame and the monitor: what it was before stays.
  if (vollbild_.an()) {
    z.maximized = war_maximiert_;
    return;
  }
  const bool maximiert = IsZoomed(fenster);
  const bool minimiert = IsIconic(fenster);
  z.maximized = maximiert;
  z.decorated = (GetWindowLongPtrW(fenster, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  if (maximiert || minimiert) return;
  RECT innen, aussen_r;
  if (GetClientRect(fenster, &innen) && innen.right > 0 && innen.bottom > 0) {
    z.width = static_cast<std::uint32_t>(innen.right);
    z.height = static_cast<std::uint32_t>(innen.bottom);
  }
  if (GetWindowRect(fenster, &aussen_r)) {
    z.x = aussen_r.left;
    z.y = aussen_r.top;
  }
}

bool Geometrie::anwenden(HWND fenster, const std::string& label) {
  label_ = label;
  const auto it = tabelle_.find(label);
  if (it == tabelle_.end() || it->second.leer()) {
    FensterZustand neu;
    aktualisieren(fenster, neu);
    neu.visible = true;
    tabelle_[label] = neu;
    ShowWindow(fenster, SW_SHOWNORMAL);
    SetForegroundWindow(fenster);
    return false;
  }
  const FensterZustand z = it->second;
  wendet_an_ = true;
  // A frameless window is not what this shell builds: its window keeps its
  // frame. Its own fullscreen comes back (F11 leaves it).
  if (auf_einem_monitor(z, monitore())) {
    const POINT ort = z.maximized ? POINT{z.prev_x, z.prev_y} : POINT{z.x, z.y};
    SetWindowPos(fenster, nullptr, ort.x, ort.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A size no screen has is not the user's: the default stays.
  constexpr std::uint32_t groesste_seite = 32767;
  if (z.width > 0 && z.height > 0 && z.width <= groesste_seite && z.height <= groesste_seite) {
    const SIZE s = aussen(fenster, z.width, z.height);
    SetWindowPos(fenster, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (z.visible || z.maximized) {
    ShowWindow(fenster, z.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    SetForegroundWindow(fenster);
  }
  wendet_an_ = false;
  tabelle_[label] = z;
  return z.fullscreen;
}

void Geometrie::nachricht(HWND fenster, UINT nachricht) {
  if (nachricht != WM_MOVE || wendet_an_ || label_.empty() || IsIconic(fenster) || vollbild_.an())
    return;
  RECT r;
  if (!GetWindowRect(fenster, &r)) return;
  auto& z = tabelle_[label_];
  // Windows repeats a move to the same place (activation, maximizing); it
  // must not take the place the window returns to.
  if (r.left == z.x && r.top == z.y) return;
  z.prev_x = z.x;
  z.prev_y = z.y;
  z.x = r.left;
  z.y = r.top;
}

void Geometrie::sichern(HWND fenster) {
  if (!label_.empty()) aktualisieren(fenster, tabelle_[label_]);
  (void)ordner_anlegen(datei_.parent_path());
  (void)atomar_schreiben(datei_, tabelle_schreiben(tabelle_));
}

}  // namespace orvel::host::win
