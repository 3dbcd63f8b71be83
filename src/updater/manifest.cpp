/*
 * Turns the JSON text of a release description into a Manifest, or into an error text at the first
 * thing that does not fit. manifest_lesen reads the version first, then the optional notes and
 * date, and last the downloads: either a table by platform or a single entry for all. The date is
 * checked by rfc3339_pruefen but kept as text.
 */
#include "updater/manifest.h"

#include <nlohmann/json.hpp>

namespace orvel::updater {
namespace {

using json = nlohmann::json;

bool ziffern(std::string_view s, size_t von, size_t anzahl, int& wert) {
  // Checked before any access, so callers may pass positions past the end. On failure wert may be
  // unset or half read and must not be used.
  if (von + anzahl > s.size()) return false;
  wert = 0;
  for (size_t i = von; i < von + anzahl; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    wert = wert * 10 + (s[i] - '0');
  }
  return true;
}

bool schaltjahr(int j) { return (j % 4 == 0 && j % 100 != 0) || j % 400 == 0; }

// Two layers: the outer one carries a type error, the inner one is empty when the field is absent
// or null.
std::expected<std::optional<std::string>, std::string> optionaler_text(const json& doc,
                                                                       const char* name) {
  const auto it = doc.find(name);
  if (it == doc.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    return std::unexpected("invalid type for `" + std::string(name) + "`, expected a string");
  return it->get<std::string>();
}

}  // namespace

std::expected<void, std::string> rfc3339_pruefen(std::string_view s) {
  int jahr, monat, tag, stunde, minute, sekunde;
  // Short-circuiting matters: each size test guards the index after it, and the numbers are used
  // only once all parts have been read.
  if (!ziffern(s, 0, 4, jahr) || s.size() < 5 || s[4] != '-' || !ziffern(s, 5, 2, monat) ||
      s.size() < 8 || s[7] != '-' || !ziffern(s, 8, 2, tag))
    return std::unexpected("invalid date, expected YYYY-MM-DD");
  if (monat < 1 || monat > 12) return std::unexpected("month out of range");
  static constexpr int tage[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February gains a day in leap years: 29 for 2024 and 2000, 28 for 1900.
  const int letzter = tage[monat - 1] + (monat == 2 && schaltjahr(jahr) ? 1 : 0);
  if (tag < 1 || tag > letzter) return std::unexpected("day out of range");
  if (s.size() < 11 || (s[10] != 'T' && s[10] != 't' && s[10] != ' '))
    return std::unexpected("missing time, expected 'T' after the date");
  if (!ziffern(s, 11, 2, stunde) || s.size() < 14 || s[13] != ':' || !ziffern(s, 14, 2, minute) ||
      s.size() < 17 || s[16] != ':' || !ziffern(s, 17, 2, sekunde))
    return std::unexpected("invalid time, expected hh:mm:ss");
  // Second 60 is let through for leap seconds, at any hour and minute.
  if (stunde > 23 || minute > 59 || sekunde > 60) return std::unexpected("time out of range");
  // The checks above guarantee 19 characters, so i is at most the size. In 2024-02-29T12:00:00Z
  // the Z sits here and i ends at 20, the full length.
  size_t i = 19;
  if (i < s.size() && s[i] == '.') {
    const size_t anfang = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == anfang) return std::unexpected("invalid fractional seconds");
  }
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int oh, om;
    if (!ziffern(s, i + 1, 2, oh) || s.size() < i + 4 || s[i + 3] != ':' ||
        !ziffern(s, i + 4, 2, om))
      return std::unexpected("invalid offset, expected +hh:mm");
    if (oh > 23 || om > 59) return std::unexpected("offset out of range");
    // Sign, two digits, colon and two digits, as in +01:30.
    i += 6;
  } else {
    return std::unexpected("missing time zone offset");
  }
  if (i != s.size()) return std::unexpected("trailing input");
  return {};
}

std::expected<Manifest, std::string> manifest_lesen(std::string_view text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  if (!doc.is_object()) return std::unexpected("invalid type, expected a release JSON object");

  Manifest m;
  auto version = doc.find("version");
  // `name` stands in only when `version` is absent; a null `version` is a type error.
  if (version == doc.end()) version = doc.find("name");
  if (version == doc.end()) return std::unexpected("missing field `version`");
  if (!version->is_string())
    return std::unexpected("invalid type for `version`, expected a string");
  // get_ref yields a reference into doc, so a view of it does not point at a temporary string. The
  // manifest gets its own copy below, because doc ends with this function.
  const std::string_view roh = ohne_v(version->get_ref<const std::string&>());
  auto gelesen = version_lesen(roh);
  if (!gelesen) return std::unexpected(gelesen.error());
  m.version = *gelesen;
  m.version_text = std::string(roh);

  auto notes = optionaler_text(doc, "notes");
  if (!notes) return std::unexpected(notes.error());
  m.notes = *notes;
  auto datum = optionaler_text(doc, "pub_date");
  if (!datum) return std::unexpected(datum.error());
  if (*datum) {
    if (auto ok = rfc3339_pruefen(**datum); !ok)
      return std::unexpected("invalid value for `pub_date`: " + ok.error());
    m.pub_date = *datum;
  }

  // Unlike the optional texts, a null here is an error and not the same as leaving the field out.
  if (const auto platforms = doc.find("platforms"); platforms != doc.end()) {
    if (!platforms->is_object())
      return std::unexpected("invalid type for `platforms`, expected an object");
    // Every platform is checked, not just the one in use: a single faulty entry rejects the whole
    // manifest.
    for (const auto& [schluessel, wert] : platforms->items()) {
      if (!wert.is_object())
        return std::unexpected("invalid type for platform `" + schluessel + "`");
      for (const char* feld : {"url", "signature"}) {
        const auto it = wert.find(feld);
        if (it == wert.end()) return std::unexpected("missing field `" + std::string(feld) + "`");
        if (!it->is_string())
          return std::unexpected("invalid type for `" + std::string(feld) + "`, expected a string");
      }
      m.platforms.emplace(schluessel, Eintrag{wert["url"], wert["signature"]});
    }
    // With `platforms` present, even empty, the top-level `url` and `signature` are not looked at
    // and fuer_alle is not set.
    return m;
  }

  // Without a platform table both fields are required, so absent and null each become an error
  // here.
  auto url = optionaler_text(doc, "url");
  if (!url) return std::unexpected(url.error());
  if (!*url) return std::unexpected("the `url` field was not set on the updater response");
  auto signatur = optionaler_text(doc, "signature");
  if (!signatur) return std::unexpected(signatur.error());
  if (!*signatur)
    return std::unexpected("the `signature` field was not set on the updater response");
  m.fuer_alle = Eintrag{**url, **signatur};
  return m;
}

}  // namespace orvel::updater
