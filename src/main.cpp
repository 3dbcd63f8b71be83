// Orvel Dashboard: the desktop shell around the company's web dashboard.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/gtk/anwendung.h"
#include "host/gtk/proxy.h"
#include "shell/befehle.h"
#include "shell/start.h"
#include "shell/update.h"
#include "shell/update_pruefung.h"
#include "shell/zustand.h"

int main(int argc, char** argv) {
  using namespace orvel;
  // The window's update check, in this process of its own: nothing of the
  // window, and no hand-over to the running shell that started it.
  if (argc == 2 && std::string_view(argv[1]) == shell::nur_pruefen_argument)
    std::_Exit(shell::nur_pruefen(shell::pruef_einstellungen(host::gtk::system_proxies, argv[0])));
  host::gtk::Anwendung anwendung(argc, argv);
  shell::Zustand zustand;

  anwendung.befehle_setzen([&zustand](host::App& app, std::string_view name,
                                      std::string_view argumente,
                                      host::gtk::Befehlsantwort antwort) {
    shell::befehl_annehmen(app, zustand, name, argumente, [antwort](shell::Ergebnis e) {
      if (e)
        antwort(std::move(e->text));
      else
        antwort(std::unexpected(std::move(e.error())));
    });
  });
  anwendung.einrichtung_setzen(
      [&zustand](host::App& app) { return shell::einrichten(app, zustand); });

  if (anwendung.an_laufende_uebergeben()) return 0;
  if (auto gebaut = anwendung.bauen(); !gebaut) {
    std::fprintf(stderr, "Orvel Dashboard konnte nicht starten: %s\n", gebaut.error().c_str());
    return 101;
  }
  const int code = anwendung.laufen();
  // Update tasks may still run on their threads; they must not meet objects
  // that static destruction has already torn down.
  std::fflush(nullptr);
  std::_Exit(code);
}
