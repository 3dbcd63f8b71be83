// Orvel Dashboard on Windows: the same shell on the Win32 host.
#include <windows.h>

#include <cstdio>

#include "host/win/anwendung.h"
#include "host/win/text.h"
#include "shell/start.h"
#include "shell/zustand.h"

int wmain() {
  using namespace orvel;
  host::win::Anwendung anwendung;
  shell::Zustand zustand;
  if (anwendung.an_laufende_uebergeben()) return 0;
  if (auto gebaut = shell::einrichten(anwendung, zustand); !gebaut) {
    const std::string text = "Orvel Dashboard konnte nicht starten: " + gebaut.error() + "\n";
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &n,
              nullptr);
    return 101;
  }
  MSG nachricht;
  while (GetMessageW(&nachricht, nullptr, 0, 0) > 0) {
    TranslateMessage(&nachricht);
    DispatchMessageW(&nachricht);
  }
  return 0;
}
