/*
 * Translates the built-in pages' addresses between the shell's form and the web view's by swapping
 * one fixed prefix for the other, recognises the start page, and builds a preconnect header from
 * an https address. The two translations share tauschen with the prefixes exchanged, so they undo
 * each other. Addresses that do not fit come back unchanged or give an empty header.
 */
#include "host/eigene_seiten.h"

#include <konfiguration.h>

namespace orvel::host {
namespace {

std::string shell_vorsilbe() { return std::string(konfiguration::inhalt_schema) + "://localhost/"; }
std::string webview2_vorsilbe() {
  return "https://" + std::string(konfiguration::inhalt_schema) + ".localhost/";
}

std::string tauschen(std::string_view url, const std::string& von, const std::string& nach) {
  // Scheme and host are case-insensitive; the rest is kept as it stands.
  if (url.size() < von.size()) return std::string(url);
  // Only the URL's letters are lowered, so `von` itself must be lower case to match.
  for (size_t i = 0; i < von.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != von[i]) return std::string(url);
  }
  return nach + std::string(url.substr(von.size()));
}

}  // namespace

std::string als_webview2_url(std::string_view url) {
  return tauschen(url, shell_vorsilbe(), webview2_vorsilbe());
}

std::string als_shell_url(std::string_view url) {
  return tauschen(url, webview2_vorsilbe(), shell_vorsilbe());
}

bool ist_startseite(std::string_view url) {
  const std::string vorsilbe = shell_vorsilbe();
  if (!url.starts_with(vorsilbe)) return false;
  std::string_view pfad = url.substr(vorsilbe.size() - 1);
  pfad = pfad.substr(0, pfad.find_first_of("?#"));
  return pfad == "/" || pfad == "/index.html";
}

std::string vorverbindungs_kopf(std::string_view url) {
  constexpr std::string_view schema = "https://";
  if (!url.starts_with(schema)) return {};
  const std::string_view rest = url.substr(schema.size());
  const std::string_view ursprung = rest.substr(0, rest.find_first_of("/?#"));
  // Splits at the first colon: "a.de:443" gives "a.de" and "443". A second colon ends up in the
  // port and fails the digit test.
  const size_t doppelpunkt = ursprung.find(':');
  const std::string_view name = ursprung.substr(0, doppelpunkt);
  const std::string_view port =
      doppelpunkt == std::string_view::npos ? "" : ursprung.substr(doppelpunkt + 1);
  const auto nur = [](std::string_view t, auto erlaubt) {
    for (char c : t)
      if (!erlaubt(c)) return false;
    return true;
  };
  // Header syntax must not come in with the address: no user info, no
  // brackets, no separators.
  const bool name_ok = !name.empty() && nur(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
  });
  // No colon at all is fine, but a colon with nothing after it is refused.
  const bool port_ok =
      doppelpunkt == std::string_view::npos ||
      (!port.empty() && port.size() <= 5 && nur(port, [](char c) { return c >= '0' && c <= '9'; }));
  if (!name_ok || !port_ok) return {};
  std::string kopf = "<";
  kopf.append(schema).append(ursprung).append(">; rel=preconnect");
  return kopf;
}

}  // namespace orvel::host
