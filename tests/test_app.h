// A host over real folders in a fresh temporary directory, with an opener and
// a restart that only record what the shell asked for.
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/datei.h"

namespace orvel::test {

namespace fs = std::filesystem;

// The system's words when a file stands where a folder is to be made.
inline std::string datei_statt_ordner() {
#ifdef _WIN32
  return host::systemfehler(183);  // ERROR_ALREADY_EXISTS
#else
  return "Not a directory (os error 20)";
#endif
}

class TempOrdner {
 public:
  TempOrdner() {
    std::random_device zufall;
    do {
      pfad_ = fs::temp_directory_path() / ("orvel-test-" + std::to_string(zufall()));
    } while (!fs::create_directory(pfad_));
    fs::permissions(pfad_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  ~TempOrdner() {
    std::error_code ec;
    fs::permissions(pfad_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(pfad_, ec);
  }
  const fs::path& pfad() const { return pfad_; }

 private:
  fs::path pfad_;
};

class TestApp : public host::App {
 public:
  explicit TestApp(fs::path wurzel)
      : daten(wurzel / "config" / "de.orvel.dashboard"),
        log(wurzel / "data" / "de.orvel.dashboard" / "logs"),
        downloads(wurzel / "Downloads") {}

  std::expected<fs::path, std::string> daten_ordner() const override { return daten; }
  std::expected<fs::path, std::string> log_ordner() const override { return log; }
  std::expected<fs::path, std::string> download_ordner() const override { return downloads; }
  std::expected<void, std::string> oeffnen(std::string_view url) override {
    geoeffnet.emplace_back(url);
    if (oeffner_fehler.empty()) return {};
    return std::unexpected(oeffner_fehler);
  }
  std::expected<void, std::string> neu_starten() override {
    ++neustarts;
    if (neustart_fehler.empty()) return {};
    return std::unexpected(neustart_fehler);
  }
  std::expected<void, std::string> fenster_bauen(const host::FensterBauplan& plan) override {
    fenster.push_back(plan);
    if (fenster_fehler.empty()) return {};
    return std::unexpected(fenster_fehler);
  }
  void skript_ausfuehren(std::string_view label, std::string skript) override {
    std::lock_guard sperre(mutex);
    skripte.emplace_back(std::string(label), std::move(skript));
  }
  // Tasks are kept, not run: a test runs what it wants to see.
  std::expected<void, std::string> aufgabe_starten(std::function<void()> aufgabe) override {
    std::lock_guard sperre(mutex);
    if (!aufgaben_fehler.empty()) return std::unexpected(aufgaben_fehler);
    aufgaben.push_back(std::move(aufgabe));
    return {};
  }
  fs::path programm_datei() const override { return programm; }
  std::vector<std::string> argumente() const override { return {programm.string(), "--probe"}; }
  // The program run once more answers as the test says; by default like a
  // check that found nothing.
  std::expected<host::Lauf, std::string> selbst_ausfuehren(
      const std::vector<std::string>& argumente, std::chrono::milliseconds) const override {
    std::lock_guard sperre(mutex);
    laeufe.push_back(argumente);
    return lauf;
  }

  fs::path daten, log, downloads;
  std::vector<std::string> geoeffnet;
  std::string oeffner_fehler;
  int neustarts = 0;
  std::string neustart_fehler, aufgaben_fehler;
  std::vector<host::FensterBauplan> fenster;
  std::string fenster_fehler;
  std::vector<std::pair<std::string, std::string>> skripte;
  std::vector<std::function<void()>> aufgaben;
  fs::path programm = "/opt/orvel/orvel-desktop";
  std::expected<host::Lauf, std::string> lauf = host::Lauf{0, "\n"};
  mutable std::vector<std::vector<std::string>> laeufe;
  mutable std::mutex mutex;
};

inline std::string lesen(const fs::path& pfad) {
  std::ifstream in(pfad, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void schreiben(const fs::path& pfad, std::string_view inhalt) {
  fs::create_directories(pfad.parent_path());
  std::ofstream(pfad, std::ios::binary) << inhalt;
}

#ifndef _WIN32
// Runs `pruefung` in a child process as an unprivileged user when the tests
// run as root, where permission bits would not stop anything. The child's
// exit status is the result (0 = passed).
inline bool als_nutzer(const std::function<bool()>& pruefung) {
  const pid_t kind = ::fork();
  if (kind == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(pruefung() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

}  // namespace orvel::test
