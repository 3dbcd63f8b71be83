// Measures one updater operation, for bench/updater.py (verification of a
// release already in memory, or a download into memory):
//   updater-messen pruefen <file> <signature-file> <pubkey-file> <version>
//   updater-messen laden <url> <ca-file>
// Prints the seconds it took and the process's peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "datei.h"
#include "http.h"
#include "signatur.h"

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
  auto anfang = std::chrono::steady_clock::now();
  bool ok = false;
  if (art == "pruefen" && argc == 6) {
    // In the shell the release is in memory when it is verified: the clock
    // starts after reading.
    const std::string daten = orvel::host::ganz_lesen(argv[2]).value_or("");
    anfang = std::chrono::steady_clock::now();
    ok = orvel::updater::signatur_pruefen(base64_datei(argv[4]), base64_datei(argv[3]),
                                          std::as_bytes(std::span(daten)), argv[5])
             .has_value();
  } else if (art == "laden" && argc == 4) {
    orvel::updater::HttpOptionen o;
    o.ca_pem = lesen(argv[3]);
    o.user_agent = "orvel-bench";
    std::uint64_t summe = 0;
    auto r =
        orvel::updater::http_get(argv[2], "application/octet-stream", o,
                                 [&](std::size_t n, std::optional<std::uint64_t>) { summe += n; });
    ok = r && r->status == 200 && summe == r->koerper.size();
  } else {
    std::fprintf(stderr, "Aufruf: updater-messen pruefen|laden …\n");
    return 2;
  }
  const double sekunden =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
  std::printf("%s %.4f %ld\n", ok ? "ok" : "fehler", sekunden, spitze_mib());
  return ok ? 0 : 1;
}
