#include "shell/aktivitaets_log.h"

#include <filesystem>
#include <system_error>

#include "host/datei.h"

namespace orvel::shell {

namespace fs = std::filesystem;

std::string log_zeile(std::chrono::system_clock::time_point zeit, std::string_view text) {
  const auto sekunden =
      std::chrono::duration_cast<std::chrono::seconds>(zeit.time_since_epoch()).count();
  std::string zeile = std::to_string(sekunden < 0 ? 0 : sekunden);
  zeile += ' ';
  zeile += text;
  zeile += '\n';
  return zeile;
}

void log_schreiben(const host::App& app, std::string_view text) {
  const auto ordner = app.log_ordner();
  if (!ordner) return;
  std::error_code ec;
  fs::create_directories(*ordner, ec);
  if (ec) return;
  const fs::path pfad = *ordner / "navigation.log";

  // No rotation: an oversized log simply starts afresh.
  const auto groesse = fs::file_size(pfad, ec);
  if (!ec && groesse > log_grenze) fs::remove(pfad, ec);

  // One write call, so that lines of other writers never interleave inside it.
  (void)host::anhaengen(pfad, log_zeile(std::chrono::system_clock::now(), text));
}

}  // namespace orvel::shell
