// Measures one updater operation the way the shell does it, for
// bench/updater.py:
//   updater-messen pruefen <file> <signature-file> <pubkey-file> <version>
//     verifies a release file on disk (hashed as it is read);
//   updater-messen laden <url> <ca-file> <target-file>
//     downloads into a fresh file beside the target, hashing on the way;
//     through the proxy ORVEL_BENCH_PROXY names, if set.
// Prints the seconds it took, the process's peak memory and how far that
// peak lies above the memory before the operation (MiB).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <span>
#include <vector>

#include "host/datei.h"
#include "updater/http.h"
#include "updater/signatur.h"
#include "updater/updater.h"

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

// A line of /proc/self/status in MiB. Its high-water mark starts afresh
// with this program, unlike getrusage's, which a child takes over from the
// process that forked it.
long status_mib(std::string_view feld) {
  std::ifstream status("/proc/self/status");
  std::string zeile;
  while (std::getline(status, zeile))
    if (zeile.starts_with(feld)) return std::stol(zeile.substr(feld.size())) / 1024;
  return 0;
}
long spitze_mib() { return status_mib("VmHWM:"); }
long jetzt_mib() { return status_mib("VmRSS:"); }

}  // namespace

int main(int argc, char** argv) {
  const std::string art = argc > 1 ? argv[1] : "";
  const long vorher = jetzt_mib();
  const auto anfang = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> ende;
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
    // Through a proxy, as the system's settings would give it.
    if (const char* proxy = std::getenv("ORVEL_BENCH_PROXY"))
      o.proxies = [weg = std::string(proxy)](const std::string&) {
        return std::vector<std::string>{weg};
      };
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
    (void)hash.fertig();
    // The download ends with its last byte, as curl's does; flushing the
    // file to the disk before it replaces the program is the install's part.
    ende = std::chrono::steady_clock::now();
    ok = r && r->status == 200 && summe > 0 && neu->ersetzen().has_value();
  } else {
    std::fprintf(stderr, "Aufruf: updater-messen pruefen|laden …\n");
    return 2;
  }
  const double sekunden =
      std::chrono::duration<double>(ende.value_or(std::chrono::steady_clock::now()) - anfang)
          .count();
  std::printf("%s %.4f %ld %ld\n", ok ? "ok" : "fehler", sekunden, spitze_mib(),
              spitze_mib() - vorher);
  return ok ? 0 : 1;
}
