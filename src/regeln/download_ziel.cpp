#include <unistd.h>

#include <string>
#include <system_error>

#include "regeln/regeln.h"
#include "regeln/unicode.h"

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

// Names are UTF-8 here on every system; a Windows path holds UTF-16.
std::string utf8(const fs::path& pfad) {
  const std::u8string text = pfad.u8string();
  return std::string(text.begin(), text.end());
}

fs::path name_pfad(std::string_view name) {
  return fs::path(std::u8string(name.begin(), name.end()));
}

std::string name_aus(const fs::path& vorschlag) {
  const std::string name(unicode::ohne_rand(unicode::als_utf8(utf8(vorschlag.filename()))));
  // "." and ".." would name the Download folder itself or its parent.
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

// File systems hold names of up to 255 bytes, and the engine writes a
// download under its name plus a suffix of its own (".wkdownload") until it
// is complete: longer names are cut so that both fit.
constexpr size_t laengster_name = 255 - 16;

// An extension this long is no extension worth keeping whole.
constexpr size_t laengste_endung = 32;

// The first `n` bytes or fewer, never half a character.
std::string_view vorne(std::string_view text, size_t n) {
  if (text.size() <= n) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// stamm + zusatz + endung; where that would not fit, the stem is cut and the
// extension kept.
std::string zusammen(std::string_view stamm, std::string_view zusatz, std::string_view endung) {
  std::string name = std::string(stamm) + std::string(zusatz) + std::string(endung);
  if (name.size() <= laengster_name) return name;
  if (endung.size() > laengste_endung) return std::string(vorne(name, laengster_name));
  return std::string(vorne(stamm, laengster_name - zusatz.size() - endung.size())) +
         std::string(zusatz) + std::string(endung);
}

}  // namespace

fs::path download_ziel(const fs::path& ordner, const fs::path& vorschlag) {
  const std::string name = name_aus(vorschlag);

  const size_t punkt = name.rfind('.');
  const bool mit_endung = punkt != std::string::npos && punkt >= 1;
  const std::string stamm = mit_endung ? name.substr(0, punkt) : name;
  const std::string endung = mit_endung ? name.substr(punkt) : std::string();

  const fs::path erster = ordner / name_pfad(zusammen(stamm, "", endung));
  if (!belegt(erster)) return erster;
  for (int n = 2; n <= 999; ++n) {
    fs::path kandidat = ordner / name_pfad(zusammen(stamm, " (" + std::to_string(n) + ")", endung));
    if (!belegt(kandidat)) return kandidat;
  }
  return ordner / name_pfad(zusammen(stamm, " (" + std::to_string(::getpid()) + ")", endung));
}

}  // namespace orvel::regeln
