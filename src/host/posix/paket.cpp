/*
 * Runs the package command with both output streams on one pipe, reads until that pipe closes,
 * then collects the exit status. Reading comes first, since a tool blocked on a full pipe would
 * never end. There is no time limit, and a failure's text comes from paket_fehler.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/datei.h"
#include "host/paket.h"

extern char** environ;

namespace orvel::host {

std::expected<void, std::string> paket_installieren(const std::filesystem::path& deb) {
  const bool als_root = ::geteuid() == 0;
  auto befehl = paket_befehl(deb, als_root);
  std::vector<char*> argv;
  for (auto& teil : befehl) argv.push_back(teil.data());
  argv.push_back(nullptr);

  int rohr[2];
  if (::pipe2(rohr, O_CLOEXEC) != 0) return std::unexpected(systemfehler(errno));
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  // No terminal to ask on: the tool's questions get their defaults.
  posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 1);
  // Sharing one pipe keeps errors and normal output in the order written, which the search for the
  // last line relies on.
  posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 2);
  // The inherited value is skipped below, so the variable appears once, with this setting.
  std::vector<std::string> umgebung{"DEBIAN_FRONTEND=noninteractive"};
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("DEBIAN_FRONTEND=")) umgebung.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : umgebung) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int gestartet = ::posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&aktionen);
  ::close(rohr[1]);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (gestartet != 0) {
    ::close(rohr[0]);
    return std::unexpected(std::string(argv[0]) + ": " + systemfehler(gestartet));
  }
  std::string ausgabe;
  char puffer[4096];
  for (;;) {
    const ssize_t n = ::read(rohr[0], puffer, sizeof puffer);
    if (n > 0) {
      // The end says why; the start of a long run is not needed.
      ausgabe.append(puffer, static_cast<size_t>(n));
      // Past 64 KiB only the last 32 KiB stay, which bounds memory and may cut the first kept
      // line.
      if (ausgabe.size() > 64 * 1024) ausgabe.erase(0, ausgabe.size() - 32 * 1024);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(rohr[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  // A death by signal is mapped as shells do: signal 9 becomes 137.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return std::unexpected(paket_fehler(code, ausgabe, als_root));
}

}  // namespace orvel::host
