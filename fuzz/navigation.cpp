// The window's rules on any address: white space at the ends never changes
// an answer, a page that may call the shell is always one the window may
// show, plain http stays only for the built-in origin, an object address
// stays only when its origin would, an inline document never.
#include <konfiguration.h>

#include "fuzz.h"
#include "host/berechtigung.h"
#include "regeln/regeln.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  const std::string_view url = fuzz::text(daten, groesse);
  const bool drin = regeln::bleibt_in_app(url);
  const bool raus = regeln::darf_nach_aussen(url);
  const std::string umrahmt = " \t" + std::string(url) + "\u3000\n";
  fuzz::muss(regeln::bleibt_in_app(umrahmt) == drin, "Leerraum ändert bleibt_in_app");
  fuzz::muss(regeln::darf_nach_aussen(umrahmt) == raus, "Leerraum ändert darf_nach_aussen");
  if (drin && url.starts_with("http:")) {
    bool eingebaut = false;
    for (std::string_view u : konfiguration::eigene_urspruenge) eingebaut |= url.starts_with(u);
    fuzz::muss(eingebaut, "http bleibt in der App");
  }
  if (regeln::bleibt_in_app("blob:" + std::string(url)))
    fuzz::muss(drin, "ein Objekt bleibt, dessen Ursprung nicht bliebe");
  fuzz::muss(!regeln::bleibt_in_app("data:" + std::string(url)), "ein Inline-Dokument bleibt");
  for (std::string_view recht : {"allow-start-modus", "opener:default", "allow-update-suchen"}) {
    if (host::recht_erteilt("main", url, recht))
      fuzz::muss(regeln::bleibt_in_app(url), "eine Seite außerhalb der App darf die Hülle rufen");
  }
  return 0;
}
