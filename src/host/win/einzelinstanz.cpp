#include "host/win/einzelinstanz.h"

#include "host/win/text.h"

namespace orvel::host::win {

namespace {
constexpr UINT hoechste_wartezeit_ms = 10000;
}

Einzelinstanz::Einzelinstanz(std::string_view kennung)
    : klasse_(breit(kennung) + L"-sic"), titel_(breit(kennung) + L"-siw") {
  const std::wstring name = breit(kennung) + L"-sim";
  mutex_ = griff(CreateMutexW(nullptr, TRUE, name.c_str()));
  laeuft_schon_ = GetLastError() == ERROR_ALREADY_EXISTS;
}

Einzelinstanz::~Einzelinstanz() {
  if (fenster_) DestroyWindow(fenster_);
  if (klassen_atom_) UnregisterClassW(klasse_.c_str(), GetModuleHandleW(nullptr));
  if (mutex_ && !laeuft_schon_) ReleaseMutex(mutex_.get());
}

// Closing the last handle ends the named object, whichever thread owns it.
void Einzelinstanz::freigeben() { mutex_.reset(); }

bool Einzelinstanz::uebergeben(std::string_view arbeitsordner,
                               const std::vector<std::string>& argumente) {
  // A plain top-level search: real Windows' FindWindowW never finds a
  // message-only window, which is why the running shell's is a hidden
  // top-level one.
  const HWND laufend = FindWindowW(klasse_.c_str(), titel_.c_str());
  if (!laufend) return false;
  DWORD prozess = 0;
  GetWindowThreadProcessId(laufend, &prozess);
  // Lets the running shell bring its window forward, which Windows would
  // refuse a process that did not just get the user's input.
  AllowSetForegroundWindow(prozess);
  std::string daten = uebergabe_kodieren(arbeitsordner, argumente);
  COPYDATASTRUCT kopie{uebergabe_art, static_cast<DWORD>(daten.size()), daten.data()};
  DWORD_PTR antwort = 0;
  SendMessageTimeoutW(laufend, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&kopie),
                      SMTO_ABORTIFHUNG | SMTO_BLOCK, hoechste_wartezeit_ms, &antwort);
  return true;
}

bool Einzelinstanz::horchen(std::function<void(const Uebergabe&)> empfang) {
  empfang_ = std::move(empfang);
  const HINSTANCE modul = GetModuleHandleW(nullptr);
  WNDCLASSEXW klasse{};
  klasse.cbSize = sizeof klasse;
  klasse.lpfnWndProc = &Einzelinstanz::fensterprozedur;
  klasse.hInstance = modul;
  klasse.lpszClassName = klasse_.c_str();
  klassen_atom_ = RegisterClassExW(&klasse);
  if (!klassen_atom_) return false;
  // Zero size, never shown, never activated, off the taskbar, and the mouse
  // passes through it.
  fenster_ = CreateWindowExW(
      WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, klasse_.c_str(),
      titel_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, modul, this);
  return fenster_ != nullptr;
}

LRESULT CALLBACK Einzelinstanz::fensterprozedur(HWND fenster, UINT nachricht, WPARAM w, LPARAM l) {
  if (nachricht == WM_NCCREATE) {
    const auto* anlage = reinterpret_cast<const CREATESTRUCTW*>(l);
    SetWindowLongPtrW(fenster, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(anlage->lpCreateParams));
  } else if (nachricht == WM_COPYDATA) {
    auto* selbst = reinterpret_cast<Einzelinstanz*>(GetWindowLongPtrW(fenster, GWLP_USERDATA));
    const auto* kopie = reinterpret_cast<const COPYDATASTRUCT*>(l);
    if (!selbst || !kopie) return FALSE;
    const std::string_view daten(static_cast<const char*>(kopie->lpData),
                                 kopie->lpData ? kopie->cbData : 0);
    const auto uebergabe = uebergabe_lesen(static_cast<std::uint32_t>(kopie->dwData), daten);
    if (!uebergabe) return FALSE;
    if (selbst->empfang_) selbst->empfang_(*uebergabe);
    return TRUE;
  }
  return DefWindowProcW(fenster, nachricht, w, l);
}

}  // namespace orvel::host::win
