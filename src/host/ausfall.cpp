/*
 * Picks the window's response to an engine failure, timing only crashes, not hangs.
 */
#include "host/ausfall.h"

namespace orvel::host {

Massnahme Ausfallwaechter::melden(Ausfallart art, Zeit jetzt) {
  switch (art) {
    case Ausfallart::anderes:
      return Massnahme::nichts;
    case Ausfallart::seite_haengt:
      return Massnahme::haengt_zeigen;
    case Ausfallart::seite_beendet:
    case Ausfallart::browser_beendet:
      break;
  }
  const bool zu_bald = letzter_ && jetzt - *letzter_ < frist;
  // Giving up also restarts the interval: after crashes at 0 and 15 s, one at 30 s still gives up.
  letzter_ = jetzt;
  if (zu_bald) return Massnahme::aufgeben;
  return art == Ausfallart::seite_beendet ? Massnahme::neu_laden : Massnahme::neu_aufbauen;
}

}  // namespace orvel::host
