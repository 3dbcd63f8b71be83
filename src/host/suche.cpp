/*
 * Works out the find counter's text and its next position, keeping no state of its own.
 */
#include "host/suche.h"

namespace orvel::host {

std::string such_anzeige(const Suchstand& stand) {
  if (!stand.gesucht) return {};
  if (stand.treffer == 0) return "Nicht gefunden";
  return std::to_string(stand.aktuell) + " von " + std::to_string(stand.treffer);
}

Suchstand such_schritt(Suchstand stand, bool vor) {
  if (stand.treffer == 0) return stand;
  // Of 12 matches, 12 steps on to 1, and 0 or 1 steps back to 12.
  if (vor)
    stand.aktuell = stand.aktuell >= stand.treffer ? 1 : stand.aktuell + 1;
  else
    stand.aktuell = stand.aktuell <= 1 ? stand.treffer : stand.aktuell - 1;
  return stand;
}

}  // namespace orvel::host
