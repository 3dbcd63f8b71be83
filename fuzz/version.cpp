// A version read back from its own text is the same version, and the order
// is a total order on what is read.
#include "fuzz.h"
#include "updater/semver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  const std::string_view text = fuzz::text(daten, groesse);
  const size_t mitte = text.find('\n');
  const auto a = updater::version_lesen(text.substr(0, mitte));
  if (!a) return 0;
  fuzz::muss(a->text() == text.substr(0, mitte), "der Text einer Version ist nicht ihr eigener");
  fuzz::muss(updater::vergleichen(*a, *a) == 0, "eine Version ist nicht gleich sich selbst");
  if (mitte == std::string_view::npos) return 0;
  const auto b = updater::version_lesen(text.substr(mitte + 1));
  if (!b) return 0;
  const auto ab = updater::vergleichen(*a, *b), ba = updater::vergleichen(*b, *a);
  fuzz::muss((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0),
             "die Reihenfolge ist nicht symmetrisch");
  return 0;
}
