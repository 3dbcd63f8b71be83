/*
 * Reads and writes the table of window states as JSON and checks sizes and positions against the
 * screens. Reading is all or nothing: one bad entry discards the whole table, so callers get
 * either complete states or none. The geometry helpers work on plain numbers and touch no window.
 */
#include "host/fensterzustand.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "host/datei.h"

namespace orvel::host {
namespace {

using ordered = nlohmann::ordered_json;

template <typename T>
bool zahl(const nlohmann::json& wert, T& ziel) {
  if (!wert.is_number_integer()) return false;
  // The parser stores non-negative numbers as unsigned, so each kind is range-checked in its own
  // 64-bit type before narrowing. 3000000000 is accepted for a uint32_t width but refused for an
  // int32_t x; -1 is refused as a width.
  if (wert.is_number_unsigned()) {
    const auto v = wert.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
    ziel = static_cast<T>(v);
    return true;
  }
  const auto v = wert.get<std::int64_t>();
  if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
    return false;
  ziel = static_cast<T>(v);
  return true;
}

bool wahrheit(const nlohmann::json& wert, bool& ziel) {
  if (!wert.is_boolean()) return false;
  ziel = wert.get<bool>();
  return true;
}

}  // namespace

FensterTabelle tabelle_lesen(std::string_view text) {
  if (!json_text_sauber(text)) return {};
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return {};
  FensterTabelle tabelle;
  for (const auto& [label, w] : doc.items()) {
    FensterZustand z;
    // With exactly ten members and all ten names required below, an unknown extra member also
    // makes the file unusable.
    if (!w.is_object() || w.size() != 10) return {};
    const auto feld = [&](const char* name) -> const nlohmann::json& {
      // Static because `feld` returns a reference that must outlive the call. Its null value fails
      // both type checks, so a missing member counts as a wrong one.
      static const nlohmann::json fehlt;
      const auto it = w.find(name);
      return it == w.end() ? fehlt : *it;
    };
    if (!zahl(feld("width"), z.width) || !zahl(feld("height"), z.height) || !zahl(feld("x"), z.x) ||
        !zahl(feld("y"), z.y) || !zahl(feld("prev_x"), z.prev_x) ||
        !zahl(feld("prev_y"), z.prev_y) || !wahrheit(feld("maximized"), z.maximized) ||
        !wahrheit(feld("visible"), z.visible) || !wahrheit(feld("decorated"), z.decorated) ||
        !wahrheit(feld("fullscreen"), z.fullscreen))
      return {};
    tabelle.emplace(label, z);
  }
  return tabelle;
}

std::string tabelle_schreiben(const FensterTabelle& tabelle) {
  // The ordered type keeps members in insertion order; the plain one would sort them by name.
  ordered doc = ordered::object();
  for (const auto& [label, z] : tabelle) {
    ordered w = ordered::object();
    w["width"] = z.width;
    w["height"] = z.height;
    w["x"] = z.x;
    w["y"] = z.y;
    w["prev_x"] = z.prev_x;
    w["prev_y"] = z.prev_y;
    w["maximized"] = z.maximized;
    w["visible"] = z.visible;
    w["decorated"] = z.decorated;
    w["fullscreen"] = z.fullscreen;
    doc[label] = std::move(w);
  }
  // Invalid UTF-8 in a label is written as a replacement character instead of making dump throw.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Masse eingepasst(Masse wunsch, Masse platz) {
  // The lower bound is applied last, so a `platz` of zero or less still gives 1. A wish of 800 by
  // 600 in 1024 by 560 becomes 800 by 560.
  return {std::max(1, std::min(wunsch.breite, platz.breite)),
          std::max(1, std::min(wunsch.hoehe, platz.hoehe))};
}

bool auf_einem_monitor(const FensterZustand& z, const std::vector<Monitor>& monitore) {
  // Widened to 64 bits first, since x plus width can exceed the 32-bit range.
  const std::int64_t x = z.x, y = z.y, b = z.width, h = z.height;
  const std::int64_t ecken[4][2] = {{x, y}, {x + b, y}, {x, y + h}, {x + b, y + h}};
  // Right and bottom edges are exclusive: a monitor at 0 with width 1920 holds x = 1919 but not
  // 1920.
  for (const auto& m : monitore)
    for (const auto& [ex, ey] : ecken)
      if (ex >= m.x && ey >= m.y && ex < std::int64_t{m.x} + m.breite &&
          ey < std::int64_t{m.y} + m.hoehe)
        return true;
  return false;
}

}  // namespace orvel::host
