/*
 * Holds the platform-independent half of the file helpers: error texts, the naming and cleanup of
 * temporary siblings, atomic replacement and path conversion. Writing goes through a Neudatei,
 * which is created next to the target, filled and then renamed over it; reste_entfernen finds
 * leftovers by the same name pattern.
 */
#include "host/datei.h"

#include "host/datei_system.h"

namespace orvel::host {

namespace fs = std::filesystem;

std::string systemfehler(const std::error_code& fehler) {
  return fehler.message() + " (os error " + std::to_string(fehler.value()) + ")";
}

fs::path neudatei_vorsilbe(const fs::path& ziel) {
  fs::path vorsilbe(".");
  vorsilbe += ziel.filename();
  vorsilbe += ".";
  return vorsilbe;
}

// ".<name>." followed by six letters or digits.
bool ist_neudatei_name(const fs::path& name, const fs::path& ziel) {
  const auto& n = name.native();
  const auto vorsilbe = neudatei_vorsilbe(ziel).native();
  // For the target "a.json" the prefix ".a.json." has 8 characters, so only names of exactly 14
  // qualify.
  if (n.size() != vorsilbe.size() + 6 || !n.starts_with(vorsilbe)) return false;
  for (auto c : n.substr(vorsilbe.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

Neudatei::Neudatei(Neudatei&& andere) noexcept
    : ziel_(std::move(andere.ziel_)),
      pfad_(std::move(andere.pfad_)),
      griff_(andere.griff_),
      abbild_(andere.abbild_),
      abbild_laenge_(andere.abbild_laenge_) {
  // The source gives up handle, path and mapping, or two objects would own the same file.
  andere.griff_ = -1;
  andere.pfad_.clear();
  andere.abbild_ = nullptr;
}

void reste_entfernen(const fs::path& ziel) {
  // A bare file name has an empty parent, which cannot be listed; "." stands in for it.
  const fs::path ordner = ziel.parent_path().empty() ? fs::path(".") : ziel.parent_path();
  std::error_code ec;
  for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
    if (ist_neudatei_name(it->path().filename(), ziel)) rest_entfernen_wenn_frei(it->path());
}

std::expected<void, std::string> atomar_schreiben(const fs::path& ziel, std::string_view inhalt,
                                                  unsigned modus) {
  auto neu = Neudatei::anlegen(ziel, modus);
  if (!neu) return std::unexpected(neu.error());
  // Returning early drops `neu` before the rename, so the target keeps its old content.
  if (auto ok = neu->schreiben(inhalt); !ok) return ok;
  return neu->ersetzen();
}

bool json_text_sauber(std::string_view text) {
  return !text.starts_with("\xEF\xBB\xBF") && text.find('\0') == std::string_view::npos;
}

std::string pfad_text(const fs::path& pfad) {
  const std::u8string text = pfad.u8string();
  return std::string(text.begin(), text.end());
}

fs::path pfad_aus_text(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace orvel::host
