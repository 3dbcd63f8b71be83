/*
 * Keeps two small files in the data folder: the company URL as JSON, and a marker whose mere
 * existence means that a company change was requested. Paths come from datei_pfad, which creates
 * the folder on the way, so reading works on a first start too. What is read back passes syntax
 * and URL checks before use, and anything unusable counts as no stored company.
 */
#include "shell/firmen_speicher.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "host/datei.h"
#include "regeln/regeln.h"
#include "regeln/unicode.h"

namespace orvel::shell {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr std::string_view firma_datei = "firma.json";
constexpr std::string_view wechsel_datei = "wechsel";
// Far more than any company address needs.
constexpr std::uint64_t stored_file_limit = 64 * 1024;

}  // namespace

std::expected<fs::path, std::string> datei_pfad(const host::App& app, std::string_view name) {
  auto ordner = app.daten_ordner();
  if (!ordner) return std::unexpected(ordner.error());
  if (auto ok = host::ordner_anlegen(*ordner); !ok) return std::unexpected(ok.error());
  return *ordner / name;
}

std::string firma_json(std::string_view url) {
  // Only the URL goes through the JSON library, which quotes and escapes it; the frame is fixed
  // text. dump throws on invalid UTF-8, so `url` must be valid.
  return "{\n  \"url\": " + json(std::string(url)).dump() + "\n}";
}

std::optional<std::string> firma_url_aus(std::string_view text) {
  if (!regeln::unicode::ist_utf8(text) || !host::json_text_sauber(text)) return std::nullopt;
  // nlohmann keeps the last of two equal keys; a file that says `url` twice
  // is ambiguous and counts as unusable.
  int url_anzahl = 0;
  // Keys of the outermost object arrive with depth 1. {"url":"a","x":{"url":"b"}} therefore counts
  // one and is accepted, while {"url":"a","url":"b"} counts two and is refused. Returning true
  // keeps the parsed element.
  const auto zaehlen = [&](int tiefe, json::parse_event_t ereignis, json& wert) {
    if (ereignis == json::parse_event_t::key && tiefe == 1 && wert == "url") ++url_anzahl;
    return true;
  };
  // With exceptions off, a syntax error yields a discarded value, which the next line tests.
  const json doc = json::parse(text, zaehlen, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || url_anzahl != 1) return std::nullopt;
  const auto url = doc.find("url");
  if (url == doc.end() || !url->is_string()) return std::nullopt;
  return url->get<std::string>();
}

std::optional<std::string> firma_lesen(const host::App& app) {
  const auto pfad = datei_pfad(app, firma_datei);
  if (!pfad) return std::nullopt;
  const auto text = host::ganz_lesen(*pfad, stored_file_limit);
  if (!text) return std::nullopt;
  auto url = firma_url_aus(*text);
  // Checked at reading, not just trusted from the time of writing: the file may have changed
  // since, and the window would load this URL without asking.
  if (!url || !regeln::bleibt_in_app(*url)) return std::nullopt;
  return url;
}

std::expected<void, std::string> firma_speichern(const host::App& app, std::string_view url) {
  const std::string text = firma_json(url);
  const auto pfad = datei_pfad(app, firma_datei);
  if (!pfad) return std::unexpected(pfad.error());
  return host::atomar_schreiben(*pfad, text);
}

void wechsel_anfordern(const host::App& app) {
  const auto pfad = datei_pfad(app, wechsel_datei);
  if (!pfad) return;
  (void)host::atomar_schreiben(*pfad, "1", 0644);
}

bool wechsel_angefordert(const host::App& app) {
  const auto pfad = datei_pfad(app, wechsel_datei);
  std::error_code ec;
  // The error_code overload reports a missing file as a status instead of throwing.
  return pfad && fs::exists(fs::status(*pfad, ec));
}

bool wechsel_einloesen(const host::App& app) {
  if (!wechsel_angefordert(app)) return false;
  std::error_code ec;
  if (const auto pfad = datei_pfad(app, wechsel_datei)) fs::remove(*pfad, ec);
  return true;
}

}  // namespace orvel::shell
