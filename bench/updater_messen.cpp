// Measures one updater operation the way the shell does it, for
// bench/updater.py:
//   updater-messen pruefen <file> <signature-file> <pubkey-file> <version>
//     verifies a release file on disk (hashed as it is read);
//   updater-messen laden <url> <ca-file> <target-file>
//     downloads into a fresh file beside the target, hashing on the way.
// Prints the seconds it took and the process's peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <span>
#include <vector>

#include "datei.h"
#include "http.h"
#include "signatur.h"
#include "updater.h"

namespace {

std::string lesen(const char* pfad) {
  std::ifstream in(pfad, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string base64_datei(const char* pfad) {
  // The settings and the manifest carry whole files as Base64; the bench
  // gets them ready-made from its driver.
  std::string text = lesen(pfad);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

long spitze_mib() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string art = argc > 1 ? argv[1] : "";
  const auto anfang = std::chrono::steady_clock::now();
  bool ok = false;
  if (art == "pruefen" && argc == 6) {
    orvel::updater::Blake2b hash;
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<char> puffer(1 << 20);
    while (in.read(puffer.data(), static_cast<std::streamsize>(puffer.size())) || in.gcount() > 0)
      hash.dazu(std::string_view(puffer.data(), static_cast<size_t>(in.gcount())));
    const orvel::updater::GehashteDatei datei{hash.fertig(),
                                              [] { return std::span<const std::byte>(); }};
    ok = orvel::updater::signatur_pruefen(base64_datei(argv[4]), base64_datei(argv[3]), datei,
                                          argv[5])
             .has_value();
  } else if (art == "laden" && argc == 5) {
    orvel::updater::HttpOptionen o;
    o.ca_pem = lesen(argv[3]);
    o.user_agent = "orvel-bench";
    auto neu = orvel::host::Neudatei::anlegen(argv[4], 0600);
    orvel::updater::Blake2b hash;
    std::uint64_t summe = 0;
    const orvel::updater::Ablage ablage =
        [&](std::string_view stueck) -> std::expected<void, std::string> {
      hash.dazu(stueck);
      summe += stueck.size();
      return neu->schreiben(stueck);
    };
    auto r = neu ? orvel::updater::http_laden(argv[2], "application/octet-stream", o,
                                              orvel::updater::groesste_release, ablage)
                 : std::unexpected(neu.error());
    ok = r && r->status == 200 && summe > 0 && neu->ersetzen().has_value();
    (void)hash.fertig();
  } else {
    std::fprintf(stderr, "Aufruf: updater-messen pruefen|laden …\n");
    return 2;
  }
  const double sekunden =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
  std::printf("%s %.4f %ld\n", ok ? "ok" : "fehler", sekunden, spitze_mib());
  return ok ? 0 : 1;
}
