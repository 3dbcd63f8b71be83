#include "host/xdg_ordner.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace orvel::host {
namespace {

namespace fs = std::filesystem;

// HOME, or where it is unset (a service, a stripped environment) the
// account's home folder from the user database, as GLib's own lookup, which
// the engine uses, finds it. Paths stay bytes: a name that is not UTF-8 is
// as good as any.
std::optional<fs::path> home_ordner() {
  if (const char* home = std::getenv("HOME"); home && *home && fs::path(home).is_absolute())
    return fs::path(home);
  passwd eintrag{};
  passwd* gefunden = nullptr;
  std::vector<char> puffer(16384);
  if (::getpwuid_r(::getuid(), &eintrag, puffer.data(), puffer.size(), &gefunden) != 0 ||
      !gefunden || !gefunden->pw_dir || !fs::path(gefunden->pw_dir).is_absolute())
    return std::nullopt;
  return fs::path(gefunden->pw_dir);
}

// The base directory spec ignores relative values, so a stray relative
// variable cannot make the shell write next to its working directory.
std::expected<fs::path, std::string> basis(const char* variable, const char* unter_home) {
  if (const char* wert = std::getenv(variable); wert && *wert && fs::path(wert).is_absolute())
    return fs::path(wert);
  const auto home = home_ordner();
  if (!home) return std::unexpected("Der Home-Ordner ist unbekannt (HOME ist nicht gesetzt).");
  return *home / unter_home;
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
