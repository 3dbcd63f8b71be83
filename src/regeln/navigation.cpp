#include <konfiguration.h>

#include "regeln.h"
#include "unicode.h"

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

}  // namespace

bool bleibt_in_app(std::string_view url) {
  url = unicode::ohne_rand(url);

  const std::string schema = std::string(konfiguration::inhalt_schema) + "://";
  if (url.starts_with(schema)) return true;
  if (beginnt_mit_eigenem_ursprung(url)) return true;
  if (url.starts_with("about:") || url.starts_with("blob:") || url.starts_with("data:"))
    return true;

  if (!url.starts_with("https://")) return false;
  url.remove_prefix(8);
  const std::string_view host = url.substr(0, url.find_first_of("/:?#"));
  const std::string suffix = "." + std::string(konfiguration::basis_domain);
  return host.size() > suffix.size() && host.ends_with(suffix);
}

bool darf_nach_aussen(std::string_view url) {
  url = unicode::ohne_rand(url);
  return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("mailto:") ||
         url.starts_with("tel:");
}

}  // namespace orvel::regeln
