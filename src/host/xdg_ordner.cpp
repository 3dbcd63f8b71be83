#include "host/xdg_ordner.h"

#include <cstdlib>

namespace orvel::host {
namespace {

namespace fs = std::filesystem;

// The base directory spec ignores relative values, so a stray relative
// variable cannot make the shell write next to its working directory.
std::expected<fs::path, std::string> basis(const char* variable, const char* unter_home) {
  if (const char* wert = std::getenv(variable); wert && *wert && fs::path(wert).is_absolute())
    return fs::path(wert);
  const char* home = std::getenv("HOME");
  if (!home || !*home || !fs::path(home).is_absolute())
    return std::unexpected("Der Home-Ordner ist unbekannt (HOME ist nicht gesetzt).");
  return fs::path(home) / unter_home;
}

}  // namespace

std::expected<fs::path, std::string> roaming_ordner(std::string_view kennung) {
  auto ordner = basis("XDG_CONFIG_HOME", ".config");
  if (ordner) *ordner /= kennung;
  return ordner;
}

std::expected<fs::path, std::string> lokaler_ordner(std::string_view kennung) {
  auto ordner = basis("XDG_DATA_HOME", ".local/share");
  if (ordner) *ordner /= kennung;
  return ordner;
}

}  // namespace orvel::host
