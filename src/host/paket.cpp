#include "host/paket.h"

#include <string_view>

namespace orvel::host {

std::vector<std::string> paket_befehl(const std::filesystem::path& deb, bool als_root) {
  std::vector<std::string> befehl;
  if (!als_root) befehl.push_back("/usr/bin/pkexec");
  // The path has a slash, so apt-get takes it for a file, not a name.
  for (const char* teil : {"/usr/bin/apt-get", "install", "-y", "-q"}) befehl.push_back(teil);
  befehl.push_back(std::filesystem::absolute(deb).string());
  return befehl;
}

std::string paket_fehler(int code, const std::string& ausgabe, bool als_root) {
  // pkexec: 126 the prompt was closed, 127 not allowed or no prompt at all.
  if (!als_root && code == 126) return "Die Anmeldung als Administrator wurde abgebrochen.";
  std::string_view letzte, fehler;
  std::string_view rest = ausgabe;
  while (!rest.empty()) {
    const size_t ende = rest.find('\n');
    std::string_view zeile = rest.substr(0, ende);
    rest = ende == std::string_view::npos ? std::string_view{} : rest.substr(ende + 1);
    while (!zeile.empty() && (zeile.back() == '\r' || zeile.back() == ' ')) zeile.remove_suffix(1);
    if (zeile.empty()) continue;
    letzte = zeile;
    if (zeile.starts_with("E: ")) fehler = zeile;
  }
  if (!fehler.empty()) return std::string(fehler);
  if (!letzte.empty()) return std::string(letzte);
  return "Die Paketverwaltung endete mit Code " + std::to_string(code) + ".";
}

}  // namespace orvel::host
