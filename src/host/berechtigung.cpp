/*
 * Decides whether a page in a given window holds a right and whether a URL may be opened, by
 * matching glob patterns against compiled-in tables. A page's URL is first cut down to its origin,
 * and the grants' patterns see only that. An unknown command gets an empty right from recht_fuer,
 * which recht_erteilt then refuses.
 */
#include "host/berechtigung.h"

#include <konfiguration.h>

namespace orvel::host {
namespace {

// Glob with "*" standing for one or more characters. In an origin pattern it
// may not cross into the path or the port, so "https://*.example.de" cannot
// be met by "https://evil.com:1/.example.de".
bool passt(std::string_view muster, std::string_view text, std::string_view stern_ohne) {
  if (muster.empty()) return text.empty();
  if (muster.front() != '*') {
    return !text.empty() && text.front() == muster.front() &&
           passt(muster.substr(1), text.substr(1), stern_ohne);
  }
  for (size_t n = 1; n <= text.size(); ++n) {
    // The star's newest character is checked before the rest is tried, so a forbidden one ends the
    // longer matches too. With "*.example.de" and "a.b.example.de" the star grows to "a.b" before
    // the rest fits.
    if (stern_ohne.find(text[n - 1]) != std::string_view::npos) break;
    if (passt(muster.substr(1), text.substr(n), stern_ohne)) return true;
  }
  return false;
}

bool enthaelt(std::span<const std::string_view> liste, std::string_view wert) {
  for (auto eintrag : liste)
    if (eintrag == wert) return true;
  return false;
}

}  // namespace

std::string ursprung_von(std::string_view url) {
  const size_t schema_ende = url.find("://");
  if (schema_ende == std::string_view::npos || schema_ende == 0) return {};
  // Without a path, query or fragment this is npos, and substr then keeps the whole URL.
  const size_t host_ende = url.find_first_of("/?#", schema_ende + 3);
  const std::string_view ursprung = url.substr(0, host_ende);
  // A user name would let "https://a.example.de@evil.com" pass for the first.
  if (ursprung.find('@') != std::string_view::npos || ursprung.size() == schema_ende + 3) return {};
  return std::string(ursprung);
}

bool recht_erteilt(std::string_view fenster, std::string_view seiten_url, std::string_view recht) {
  const std::string ursprung = ursprung_von(seiten_url);
  if (ursprung.empty() || recht.empty()) return false;

  // Stays empty when no command entry carries this right; the deny check below is then skipped.
  std::string_view verbot;
  for (const auto& b : konfiguration::befehlsrechte)
    if (b.erlauben == recht) verbot = b.verbieten;

  bool erlaubt = false;
  for (const auto& freigabe : konfiguration::freigaben) {
    if (!enthaelt(freigabe.fenster, fenster)) continue;
    bool gilt = false;
    for (auto muster : freigabe.urspruenge) gilt |= passt(muster, ursprung, "/:?#@");
    if (!gilt) continue;
    // A deny in one matching grant outweighs an allow in another, whatever their order, so an
    // allow is only noted until the loop ends.
    if (!verbot.empty() && enthaelt(freigabe.rechte, verbot)) return false;
    erlaubt |= enthaelt(freigabe.rechte, recht);
  }
  return erlaubt;
}

std::string_view recht_fuer(std::string_view befehl) {
  if (befehl == oeffner_befehl) return oeffner_recht;
  for (const auto& b : konfiguration::befehlsrechte)
    if (b.befehl == befehl) return b.erlauben;
  return {};
}

bool im_oeffner_bereich(std::string_view url) {
  for (auto muster : konfiguration::oeffner_bereich)
    if (passt(muster, url, "")) return true;
  return false;
}

}  // namespace orvel::host
