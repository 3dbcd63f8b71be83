// Orvel Dashboard on Windows: the same shell on the Win32 host.
#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

#include <konfiguration.h>

#include <cstdio>
#include <cstdlib>

#include "host/win/anwendung.h"
#include "host/win/fenster.h"
#include "host/win/proxy.h"
#include "host/win/text.h"
#include "shell/befehle.h"
#include "shell/start.h"
#include "shell/update.h"
#include "shell/update_pruefung.h"
#include "shell/zustand.h"

int wmain(int argc, wchar_t** argv) {
  using namespace orvel;
  // The window's update check, in this process of its own: nothing of the
  // window, and no hand-over to the running shell that started it.
  if (argc == 2 && host::win::schmal(argv[1]) == shell::nur_pruefen_argument)
    std::_Exit(shell::nur_pruefen(shell::pruef_einstellungen(host::win::system_proxies, argv[0])));
  host::win::Anwendung anwendung;
  shell::Zustand zustand;
  anwendung.befehle_setzen([&zustand](host::App& app, std::string_view name,
                                      std::string_view argumente, host::Befehlsantwort antwort) {
    shell::befehl_annehmen(app, zustand, name, argumente, [antwort](shell::Ergebnis e) {
      if (e)
        antwort(std::move(e->text));
      else
        antwort(std::unexpected(std::move(e.error())));
    });
  });
  if (anwendung.an_laufende_uebergeben()) return 0;
  // The taskbar and the notifications name the program, not its host.
  SetCurrentProcessExplicitAppUserModelID(host::win::breit(konfiguration::kennung).c_str());
  // The engine's handlers are apartment-threaded COM objects.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    host::win::start_fehler_melden("COM ließ sich nicht einrichten.");
    return 101;
  }
  if (auto gebaut = shell::einrichten(anwendung, zustand); !gebaut) {
    host::win::start_fehler_melden(gebaut.error());
    return 101;
  }
  MSG nachricht;
  while (GetMessageW(&nachricht, nullptr, 0, 0) > 0) {
    TranslateMessage(&nachricht);
    DispatchMessageW(&nachricht);
  }
  // 0 when the window closed, 101 when the web view failed after the start.
  const int code = static_cast<int>(nachricht.wParam);
  std::fflush(nullptr);
  // Update tasks may still run on their threads; they must not meet objects
  // that static destruction has already torn down.
  std::_Exit(code);
}
