/*
 * Packs a start's working directory and arguments into one string and unpacks it again. The kind
 * number selects the separator.
 */
#include "host/uebergabe.h"

#include "regeln/unicode.h"

namespace orvel::host {

std::string uebergabe_kodieren(std::string_view arbeitsordner,
                               const std::vector<std::string>& argumente) {
  std::string daten(arbeitsordner);
  for (const auto& arg : argumente) {
    daten += '\0';
    daten += arg;
  }
  return daten;
}

std::optional<Uebergabe> uebergabe_lesen(std::uint32_t art, std::string_view daten) {
  char trenner;
  if (art == uebergabe_art) {
    trenner = '\0';
  } else if (art == uebergabe_art_alt) {
    trenner = '|';
    // The older form ends at its first NUL; without one, all of it is read.
    daten = daten.substr(0, daten.find('\0'));
  } else {
    return std::nullopt;
  }
  const std::string text = regeln::unicode::als_utf8(daten);
  Uebergabe u;
  size_t anfang = 0;
  bool erstes = true;
  for (;;) {
    const size_t ende = text.find(trenner, anfang);
    // For the last part ende is npos, and substr clips the huge length to what remains. Empty data
    // thus gives an empty folder and no arguments.
    std::string teil = text.substr(anfang, ende - anfang);
    if (erstes)
      u.arbeitsordner = std::move(teil);
    else
      u.argumente.push_back(std::move(teil));
    erstes = false;
    if (ende == std::string::npos) break;
    anfang = ende + 1;
  }
  return u;
}

}  // namespace orvel::host
