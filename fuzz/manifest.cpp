// Any answer of a release server: read or refused, never a crash; the
// version of a manifest that is read is a strict version, and it has one
// form: one entry for every platform, or a platforms object (which may be
// empty: the check then says that no fallback platform was found).
#include "updater/manifest.h"
#include "fuzz.h"
#include "updater/semver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  const auto m = updater::manifest_lesen(fuzz::text(daten, groesse));
  if (!m) return 0;
  const auto v = updater::version_lesen(m->version_text);
  fuzz::muss(v && v->text() == m->version_text, "die Version des Manifests ist keine strenge");
  fuzz::muss(!(m->fuer_alle && !m->platforms.empty()), "ein Manifest in beiden Formen");
  return 0;
}
