/*
 * Moves a zoom level along a fixed list of steps and keeps chosen levels in a table by page
 * origin, stored as JSON. A key becomes a direction in zoom_schritt and a level in zoom_nach;
 * zoom_merken enters a level under the page's origin, where zoom_fuer finds it again. Nothing here
 * holds state: the caller owns the table and has to call zoom_sichern after a change.
 */
#include "host/zoom.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "host/berechtigung.h"
#include "host/datei.h"

namespace orvel::host {

namespace {

using json = nlohmann::json;

// A browser's steps between 50 % and 300 %.
constexpr std::array stufen{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// Levels that differ by less are the same step (an engine hands back its
// factor in its own rounding).
constexpr double toleranz = 0.005;

constexpr const char* datei_name = "zoom.json";

// The closest steps, 0.75 and 0.8, lie 0.05 apart, ten times the tolerance, so two different steps
// never compare as equal.
bool gleich(double a, double b) { return std::abs(a - b) < toleranz; }

}  // namespace

ZoomSchritt zoom_schritt(ZoomTaste taste, bool strg, bool alt) {
  if (!strg || alt) return ZoomSchritt::keiner;
  switch (taste) {
    case ZoomTaste::plus:
    case ZoomTaste::gleich:
    case ZoomTaste::block_plus:
      return ZoomSchritt::groesser;
    case ZoomTaste::minus:
    case ZoomTaste::block_minus:
      return ZoomSchritt::kleiner;
    case ZoomTaste::null:
    case ZoomTaste::block_null:
      return ZoomSchritt::normal;
    case ZoomTaste::andere:
      break;
  }
  return ZoomSchritt::keiner;
}

double zoom_begrenzt(double stufe) {
  // std::clamp would hand a NaN straight back, since both of its comparisons are false.
  if (!std::isfinite(stufe)) return zoom_normal;
  return std::clamp(stufe, zoom_kleinste, zoom_groesste);
}

double zoom_nach(double jetzt, ZoomSchritt schritt) {
  switch (schritt) {
    case ZoomSchritt::normal:
      return zoom_normal;
    case ZoomSchritt::groesser:
      // The tolerance keeps a rounded level from landing on its own step: 0.669 moves on to 0.75,
      // not to 0.67. A level between steps goes to the nearest one above, 1.2 to 1.25.
      for (double s : stufen)
        if (s > jetzt + toleranz) return s;
      break;
    case ZoomSchritt::kleiner:
      for (auto it = stufen.rbegin(); it != stufen.rend(); ++it)
        if (*it < jetzt - toleranz) return *it;
      break;
    case ZoomSchritt::keiner:
      break;
  }
  return zoom_begrenzt(jetzt);
}

std::string zoom_ursprung(std::string_view url) {
  // The grants' origin, in lower case: one level per host however written.
  std::string ursprung = ursprung_von(url);
  for (char& c : ursprung) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ursprung;
}

ZoomTabelle zoom_tabelle_lesen(std::string_view text) {
  if (!json_text_sauber(text)) return {};
  const json doc = json::parse(text, nullptr, false);
  ZoomTabelle tabelle;
  if (!doc.is_object()) return tabelle;
  for (const auto& [ursprung, stufe] : doc.items()) {
    if (!stufe.is_number()) continue;
    const double s = stufe.get<double>();
    // 3.004 still passes, 3.01 is dropped. A key has to equal what zoom_ursprung makes of it,
    // because lookups use that form and would never find a host with capitals.
    if (!std::isfinite(s) || s < zoom_kleinste - toleranz || s > zoom_groesste + toleranz ||
        gleich(s, zoom_normal) || zoom_ursprung(ursprung + "/") != ursprung)
      continue;
    tabelle.emplace(ursprung, s);
  }
  return tabelle;
}

std::string zoom_tabelle_schreiben(const ZoomTabelle& tabelle) {
  json doc = json::object();
  for (const auto& [ursprung, stufe] : tabelle) doc[ursprung] = stufe;
  // Invalid UTF-8 in a key is replaced here; the default handler would throw.
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

double zoom_fuer(const ZoomTabelle& tabelle, std::string_view url) {
  const auto it = tabelle.find(zoom_ursprung(url));
  return it == tabelle.end() ? zoom_normal : it->second;
}

bool zoom_merken(ZoomTabelle& tabelle, std::string_view url, double stufe) {
  const std::string ursprung = zoom_ursprung(url);
  // An origin without an entry counts as 100 %, so choosing 1.0 there returns false, while 1.0
  // after 1.25 erases the entry.
  if (ursprung.empty() || gleich(zoom_fuer(tabelle, url), stufe)) return false;
  if (gleich(stufe, zoom_normal))
    tabelle.erase(ursprung);
  else
    tabelle[ursprung] = stufe;
  return true;
}

ZoomTabelle zoom_laden(const std::filesystem::path& ordner) {
  // Far more origins than anyone visits fit.
  const auto text = ganz_lesen(ordner / datei_name, 256 * 1024);
  return text ? zoom_tabelle_lesen(*text) : ZoomTabelle{};
}

void zoom_sichern(const std::filesystem::path& ordner, const ZoomTabelle& tabelle) {
  (void)ordner_anlegen(ordner);
  (void)atomar_schreiben(ordner / datei_name, zoom_tabelle_schreiben(tabelle));
}

}  // namespace orvel::host
