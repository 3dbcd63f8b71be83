/*
 * Starts a program with its standard output on a pipe, collects that output until end of file or
 * the deadline, then reaps the child. A single deadline, fixed before the start, bounds both the
 * reading and the waiting. A child still running at that point is killed and reaped before the
 * error is returned.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "host/datei.h"
#include "host/lauf.h"

extern char** environ;

namespace orvel::host {
namespace {

using Uhr = std::chrono::steady_clock;

// An end set to -1 counts as closed, so early returns release what is open and nothing is closed
// twice.
struct Rohr {
  int lesen = -1, schreiben = -1;
  ~Rohr() {
    if (lesen >= 0) ::close(lesen);
    if (schreiben >= 0) ::close(schreiben);
  }
};

// Never negative, because poll takes a negative timeout as "wait forever".
int bleibt_ms(Uhr::time_point ende) {
  const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - Uhr::now());
  return rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
}

// The child's status once it has ended, or none when `ende` came first.
std::optional<int> ende_abwarten(pid_t pid, Uhr::time_point ende) {
  for (;;) {
    int status = 0;
    // Asked before the clock is checked, so even an `ende` already past gets one look at the
    // child.
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return std::nullopt;
    if (Uhr::now() >= ende) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::expected<Lauf, std::string> lauf_abwarten(const std::filesystem::path& programm,
                                               const std::vector<std::string>& argumente,
                                               std::chrono::milliseconds grenze) {
  const auto ende = Uhr::now() + grenze;
  Rohr rohr;
  int enden[2];
  if (::pipe2(enden, O_CLOEXEC) != 0) return std::unexpected(systemfehler(errno));
  rohr.lesen = enden[0];
  rohr.schreiben = enden[1];

  std::vector<std::string> alle{programm.string()};
  alle.insert(alle.end(), argumente.begin(), argumente.end());
  // The pointers borrow the strings in `alle`, which must not change until the spawn.
  std::vector<char*> argv;
  for (auto& a : alle) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Only the pipe and the standard streams reach the child: descriptors
  // this process opened without close-on-exec are not its business.
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  // The duplicate loses close-on-exec, so it survives into the program while the pipe's original
  // descriptors do not.
  posix_spawn_file_actions_adddup2(&aktionen, rohr.schreiben, STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&aktionen, STDERR_FILENO + 1);
  pid_t pid = 0;
  const int fehler =
      ::posix_spawn(&pid, alle.front().c_str(), &aktionen, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&aktionen);
  if (fehler != 0) return std::unexpected(systemfehler(fehler));
  ::close(rohr.schreiben);
  // While this process held a write end, read would never report end of file.
  rohr.schreiben = -1;

  Lauf lauf;
  bool zu = false;
  while (!zu) {
    pollfd p{rohr.lesen, POLLIN, 0};
    const int bereit = ::poll(&p, 1, bleibt_ms(ende));
    if (bereit < 0 && errno == EINTR) continue;
    if (bereit <= 0) break;
    char stueck[4096];
    const ssize_t n = ::read(rohr.lesen, stueck, sizeof stueck);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      zu = true;
      break;
    }
    // Output past the limit is still read but not kept: with 65000 bytes stored, a read of 4096
    // adds 536, and later ones add nothing.
    const std::size_t platz = groesste_ausgabe - lauf.ausgabe.size();
    lauf.ausgabe.append(stueck, std::min(platz, static_cast<std::size_t>(n)));
  }
  // A closed pipe does not mean the child has ended, so it gets the remaining time; after a
  // timeout it gets one last look.
  const auto status = ende_abwarten(pid, zu ? ende : Uhr::now());
  if (!status) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return std::unexpected(nicht_beendet(grenze));
  }
  if (WIFSIGNALED(*status))
    return std::unexpected("it was ended by signal " + std::to_string(WTERMSIG(*status)) + " (" +
                           ::strsignal(WTERMSIG(*status)) + ")");
  lauf.code = WEXITSTATUS(*status);
  return lauf;
}

}  // namespace orvel::host
