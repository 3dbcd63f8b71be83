// Any answer of a release server: read or refused, never a crash, and the
// version of a manifest that is read is a strict version.
#include "updater/manifest.h"
#include "fuzz.h"
#include "updater/semver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  const auto m = updater::manifest_lesen(fuzz::text(daten, groesse));
  if (!m) return 0;
  const auto v = updater::version_lesen(m->version_text);
  fuzz::muss(v && v->text() == m->version_text, "die Version des Manifests ist keine strenge");
  fuzz::muss(!m->platforms.empty() || m->fuer_alle, "ein Manifest ohne Eintrag");
  return 0;
}
