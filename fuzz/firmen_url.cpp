// Whatever the user types: an address the rule gives back always stays in
// the app, and it is exactly https://<label>.<basis_domain>.
#include <konfiguration.h>

#include "fuzz.h"
#include "regeln/regeln.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  const auto url = regeln::firmen_url(fuzz::text(daten, groesse));
  if (!url) return 0;
  fuzz::muss(regeln::bleibt_in_app(*url), "firmen_url gibt eine Adresse außerhalb der App");
  const std::string ende = "." + std::string(konfiguration::basis_domain);
  fuzz::muss(url->starts_with("https://") && url->ends_with(ende) &&
                 url->size() > 8 + ende.size() &&
                 url->find_first_of("/:?#@", 8) == std::string::npos,
             "firmen_url gibt mehr als https://<label>.<basis_domain>");
  return 0;
}
