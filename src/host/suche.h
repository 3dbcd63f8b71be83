// Find in page as a browser shows it: which match is current and what the
// counter says. The Linux window's find bar uses it; the Windows engine has
// a find bar of its own.
#pragma once

#include <string>

namespace orvel::host {

struct Suchstand {
  bool gesucht = false;  // there is a text to find
  unsigned treffer = 0;  // how many the page holds
  unsigned aktuell = 0;  // the current one, counted from 1
};

// "3 von 12"; "Nicht gefunden"; "" while nothing is typed.
std::string such_anzeige(const Suchstand& stand);

// The stand after a step to the next (vor) or the previous match, round
// the end as the engine goes.
Suchstand such_schritt(Suchstand stand, bool vor);

}  // namespace orvel::host
