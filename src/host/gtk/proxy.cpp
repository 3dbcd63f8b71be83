// The proxies the system's settings give for an address, as GIO's resolver,
// which the engine also follows, says them: GNOME's settings, a PAC file
// through the system's resolver, the environment. The dashboard loads
// through them, so the updater goes the same way.
#include <gio/gio.h>

#include "host/gtk/proxy.h"

#include "host/gtk/anwendung.h"
#include "host/proxy.h"

namespace orvel::host::gtk {

std::vector<std::string> system_proxies(const std::string& url) {
  GError* fehler = nullptr;
  gchar** antwort =
      g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, &fehler);
  g_clear_error(&fehler);
  if (!antwort) return {};
  std::vector<std::string> wege;
  for (gchar** eintrag = antwort; *eintrag; ++eintrag)
    if (auto weg = als_curl_proxy(*eintrag)) wege.push_back(std::move(*weg));
  g_strfreev(antwort);
  // Direct and nothing else: libcurl decides as before, by the environment.
  if (wege.size() == 1 && wege.front().empty()) return {};
  return wege;
}

std::vector<std::string> Anwendung::proxies(const std::string& url) const {
  return system_proxies(url);
}

}  // namespace orvel::host::gtk
