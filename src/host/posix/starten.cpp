#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/datei.h"
#include "host/starten.h"

namespace orvel::host {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> privater_temp_ordner(std::string_view name) {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path basis = tmp && *tmp && fs::path(tmp).is_absolute() ? fs::path(tmp) : "/tmp";
  // mkdtemp makes the folder with mode 0700 and never takes one that exists.
  std::string vorlage = (basis / name).string() + ".XXXXXX";
  if (!::mkdtemp(vorlage.data())) return std::unexpected(systemfehler(errno));
  return fs::path(vorlage);
}

// The Linux backend installs a program file, never an installer.
std::expected<void, std::string> ausfuehren(std::string_view, std::string_view) {
  return std::unexpected(std::string("installers are started only on Windows"));
}

// A copy built from source is its program file alone; a packaged one names
// its package kind.
std::optional<std::string> installer_art() {
  constexpr std::string_view art = ORVEL_INSTALLER_ART;
  if (art.empty()) return std::nullopt;
  return std::string(art);
}

void prozess_beenden(int code) { ::_exit(code); }

}  // namespace orvel::host
