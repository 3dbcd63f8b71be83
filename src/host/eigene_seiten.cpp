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

}  // namespace orvel::host
