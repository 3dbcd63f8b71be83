// A real release server on 127.0.0.1 (the demo server over TLS with its
// throwaway certificate) and real minisign keys and signatures made at test
// time.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_app.h"
#include "updater/updater.h"

extern char** environ;

namespace orvel::test {

inline fs::path quelle() { return ORVEL_QUELLE; }

// Runs a command (no shell); true on exit code 0.
inline bool ausfuehren(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &aktionen, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&aktionen);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::string base64_datei(const fs::path& pfad) {
  const std::string roh = lesen(pfad);
  std::string aus(sodium_base64_ENCODED_LEN(roh.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(aus.data(), aus.size(), reinterpret_cast<const unsigned char*>(roh.data()),
                    roh.size(), sodium_base64_VARIANT_ORIGINAL);
  aus.resize(std::strlen(aus.c_str()));
  return aus;
}

// A minisign key pair without password.
struct Schluessel {
  explicit Schluessel(const fs::path& ordner, const std::string& name = "release") {
    pub = ordner / (name + ".pub");
    sec = ordner / (name + ".key");
    if (!ausfuehren({"minisign", "-G", "-W", "-f", "-p", pub, "-s", sec}))
      throw std::runtime_error("minisign -G failed");
  }
  std::string pubkey() const { return base64_datei(pub); }
  // The Base64 of the whole signature file, as it stands in a manifest.
  std::string signieren(const fs::path& datei, const std::string& kommentar,
                        bool alt = false) const {
    const fs::path sig = datei.string() + ".minisig";
    std::vector<std::string> args = {"minisign", "-S", "-s", sec, "-m", datei, "-x", sig};
    if (!kommentar.empty()) args.insert(args.end(), {"-t", kommentar});
    if (alt) args.push_back("-l");
    if (!ausfuehren(args)) throw std::runtime_error("minisign -S failed");
    return base64_datei(sig);
  }
  fs::path pub, sec;
};

class ReleaseServer {
 public:
  explicit ReleaseServer(const fs::path& ordner) : releases(ordner / "releases") {
    fs::create_directories(releases);
    const fs::path bereit = ordner / "port";
    const std::string skript = (quelle() / "demo" / "server.py").string();
    std::vector<std::string> args = {"python3",     skript,
                                     "--port",      "0",
                                     "--bereit",    bereit.string(),
                                     "--releases",  releases.string(),
                                     "--protokoll", (ordner / "server.jsonl").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("python3 not started");
    for (int i = 0; i < 200 && port.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      port = lesen(bereit);
    }
    if (port.empty()) throw std::runtime_error("release server did not start");
  }
  ~ReleaseServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string url(const std::string& pfad) const {
    return "https://updates.dashboard.localhost:" + port + pfad;
  }
  fs::path releases;
  std::string port;

 private:
  pid_t pid_ = 0;
};

}  // namespace orvel::test
