// Fetches one address the way the update check does, with the settings its
// process builds, so through the routes the system's settings give. Prints
// "status <n>" or "fehler <text>".
#include <cstdio>

#include "host/gtk/proxy.h"
#include "shell/update.h"
#include "updater/http.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto e = orvel::shell::pruef_einstellungen(orvel::host::gtk::system_proxies, argv[0]);
  e.http.stillstand = std::chrono::seconds(5);
  const auto antwort = orvel::updater::http_get(argv[1], "*/*", e.http, 1 << 20);
  if (antwort)
    std::printf("status %ld\n", antwort->status);
  else
    std::printf("fehler %s\n", antwort.error().c_str());
  return 0;
}
