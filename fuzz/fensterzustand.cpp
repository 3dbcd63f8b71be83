// A window table that is read, written and read again is the same table,
// and writing it again gives the same text.
#include "host/fensterzustand.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  const auto tabelle = host::tabelle_lesen(fuzz::text(daten, groesse));
  if (tabelle.empty()) return 0;
  const std::string text = host::tabelle_schreiben(tabelle);
  const auto wieder = host::tabelle_lesen(text);
  fuzz::muss(wieder == tabelle, "die Fenstertabelle übersteht das Schreiben nicht");
  fuzz::muss(host::tabelle_schreiben(wieder) == text, "die Fenstertabelle schreibt sich anders");
  return 0;
}
