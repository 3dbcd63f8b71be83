/*
 * Picks the action for a key press; carrying it out is left to the caller.
 */
#include "host/vollbild.h"

namespace orvel::host {

VollbildTat vollbild_taste(const Vollbild& jetzt, VollbildTaste taste) {
  if (jetzt.seite) return VollbildTat::seite_verlassen;
  if (jetzt.eigenes) return VollbildTat::eigenes_aus;
  // Neither fullscreen is on here, so Esc has nothing to leave.
  return taste == VollbildTaste::f11 ? VollbildTat::eigenes_an : VollbildTat::nichts;
}

}  // namespace orvel::host
