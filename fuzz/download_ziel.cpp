// Whatever name the engine proposes: the target lies directly in the
// Download folder, under a name that is a name (not "." or ".."), short
// enough to be saved.
#include <unistd.h>

#include <filesystem>

#include "fuzz.h"
#include "regeln/regeln.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  static const std::filesystem::path ordner = [] {
    std::string vorlage = (std::filesystem::temp_directory_path() / "orvel-fuzz-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(vorlage.data()));
  }();
  const auto ziel = regeln::download_ziel(ordner, std::string(fuzz::text(daten, groesse)));
  fuzz::muss(ziel.parent_path() == ordner, "das Ziel liegt nicht im Download-Ordner");
  const std::string name = ziel.filename().string();
  fuzz::muss(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos,
             "der Name ist kein Dateiname");
  fuzz::muss(name.size() <= 239, "der Name ist zu lang, um gespeichert zu werden");
  return 0;
}
