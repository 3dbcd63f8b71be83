#include <unistd.h>

#include <string>
#include <system_error>

#include "regeln.h"
#include "unicode.h"

namespace orvel::regeln {
namespace {

namespace fs = std::filesystem;

// A dangling link or an entry we may not look at still counts as taken only
// when its existence is certain; every failure to look counts as free.
bool belegt(const fs::path& pfad) {
  std::error_code ec;
  const fs::file_status s = fs::symlink_status(pfad, ec);
  return !ec && fs::exists(s);
}

std::string name_aus(const fs::path& vorschlag) {
  const std::string name(unicode::ohne_rand(unicode::als_utf8(vorschlag.filename().native())));
  // "." and ".." would name the Download folder itself or its parent.
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

}  // namespace

fs::path download_ziel(const fs::path& ordner, const fs::path& vorschlag) {
  const std::string name = name_aus(vorschlag);
  if (!belegt(ordner / name)) return ordner / name;

  const size_t punkt = name.rfind('.');
  const bool mit_endung = punkt != std::string::npos && punkt >= 1;
  const std::string stamm = mit_endung ? name.substr(0, punkt) : name;
  const std::string endung = mit_endung ? name.substr(punkt) : std::string();

  for (int n = 2; n <= 999; ++n) {
    fs::path kandidat = ordner / (stamm + " (" + std::to_string(n) + ")" + endung);
    if (!belegt(kandidat)) return kandidat;
  }
  return ordner / (stamm + " (" + std::to_string(::getpid()) + ")" + endung);
}

}  // namespace orvel::regeln
