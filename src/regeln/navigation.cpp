#include <konfiguration.h>

#include "regeln/regeln.h"
#include "regeln/unicode.h"

namespace orvel::regeln {
namespace {

bool beginnt_mit_eigenem_ursprung(std::string_view url) {
  for (std::string_view ursprung : konfiguration::eigene_urspruenge) {
    if (!url.starts_with(ursprung)) continue;
    if (url.size() == ursprung.size()) return true;
    const char danach = url[ursprung.size()];
    if (danach == '/' || danach == '?' || danach == '#') return true;
  }
  return false;
}

// A built-in page or a company dashboard: the documents the window exists for.
bool eigene_seite(std::string_view url) {
  const std::string schema = std::string(konfiguration::inhalt_schema) + "://";
  if (url.starts_with(schema)) return true;
  if (beginnt_mit_eigenem_ursprung(url)) return true;

  if (!url.starts_with("https://")) return false;
  url.remove_prefix(8);
  const std::string_view host = url.substr(0, url.find_first_of("/:?#"));
  const std::string suffix = "." + std::string(konfiguration::basis_domain);
  return host.size() > suffix.size() && host.ends_with(suffix);
}

}  // namespace

bool bleibt_in_app(std::string_view url) {
  url = unicode::ohne_rand(url);
  if (url.starts_with("about:")) return true;
  // An object address carries the origin of the page that made it: only our
  // own pages' objects may fill the window. An inline document has no origin
  // of its own to judge, so it never becomes the window's page.
  if (url.starts_with("blob:")) return eigene_seite(url.substr(5));
  if (url.starts_with("data:")) return false;
  return eigene_seite(url);
}

bool darf_nach_aussen(std::string_view url) {
  url = unicode::ohne_rand(url);
  return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("mailto:") ||
         url.starts_with("tel:");
}

}  // namespace orvel::regeln
