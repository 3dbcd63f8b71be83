// Any signature text against a real key: refused, never a crash, and never
// accepted, for no forged signature may ever pass.
#include <span>

#include "fuzz.h"
#include "updater/signatur.h"

namespace {

// Base64 of a minisign public-key file made for this target alone; its
// secret key was thrown away.
constexpr std::string_view schluessel =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNDcwQUMyNUY0NUIyMTQ5QgpSV1NiRkxKRlg4SU"
    "tSMDZqemViN29OekVJODBxbDViaTZMYUtwSVczSWMwZllsaUdLK3YzNTNFVAo=";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace orvel;
  const std::string_view text = fuzz::text(daten, groesse);
  // The input is the signature's Base64 text, or, before a NUL, a key to try.
  const size_t nul = text.find('\0');
  const std::string_view sig = nul == std::string_view::npos ? text : text.substr(nul + 1);
  const std::string_view key = nul == std::string_view::npos ? schluessel : text.substr(0, nul);
  const std::string_view datei = "die Release-Datei";
  const auto ok = updater::signatur_pruefen(key, sig, std::as_bytes(std::span(datei)), "1.0.2");
  fuzz::muss(!ok || key != schluessel, "eine gefälschte Signatur wurde angenommen");
  return 0;
}
