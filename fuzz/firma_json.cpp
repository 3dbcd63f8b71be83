// A firma.json that is read gives an address that, written and read again,
// is the same address.
#include "fuzz.h"
#include "shell/firmen_speicher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  const auto url = shell::firma_url_aus(fuzz::text(daten, groesse));
  if (!url) return 0;
  fuzz::muss(shell::firma_url_aus(shell::firma_json(*url)) == url,
             "firma.json verliert die Adresse beim Schreiben und Lesen");
  return 0;
}
