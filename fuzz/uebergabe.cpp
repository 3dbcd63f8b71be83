// The hand-over of a second start: valid UTF-8 that is read is written back
// byte for byte; anything else is read without a crash.
#include "host/uebergabe.h"
#include "fuzz.h"
#include "regeln/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  const std::string_view text = fuzz::text(daten, groesse);
  (void)host::uebergabe_lesen(host::uebergabe_art_alt, text);
  const auto u = host::uebergabe_lesen(host::uebergabe_art, text);
  if (!u || !regeln::unicode::ist_utf8(text)) return 0;
  fuzz::muss(host::uebergabe_kodieren(u->arbeitsordner, u->argumente) == text,
             "die Übergabe übersteht Lesen und Schreiben nicht");
  return 0;
}
