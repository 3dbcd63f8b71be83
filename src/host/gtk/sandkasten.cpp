// The engine's web processes in their sandbox (bubblewrap: namespaces of
// their own, a seccomp filter, the user's files out of reach): a page or a
// foreign frame that exploits the engine gets no further than its process.
// The engine starts no web process where bubblewrap cannot run (no user
// namespaces, some containers) or its bus proxies find no runtime folder —
// a dead window — so both are tried first; where they fail, the pages run
// unsandboxed and one line says so.
#include "host/gtk/sandkasten.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "host/gtk/innen.h"

namespace orvel::host::gtk {
namespace {

// The engine puts the sockets of its bus proxies for the sandbox in the
// user's runtime folder: one that is missing, not ours to write, or too
// deep for a socket's address leaves the web processes without a start.
std::expected<void, std::string> laufzeit_ordner_taugt() {
  const char* ordner = g_get_user_runtime_dir();
  // sockaddr_un holds 108 bytes; the engine's names below the folder take
  // about 40.
  constexpr size_t platz = 108 - 40;
  if (!ordner || !g_file_test(ordner, G_FILE_TEST_IS_DIR) || access(ordner, W_OK | X_OK) != 0)
    return std::unexpected(std::string("kein Laufzeitordner"));
  if (std::string_view(ordner).size() > platz)
    return std::unexpected(std::string("der Laufzeitordner liegt zu tief"));
  return {};
}

// All the child writes to its error output, up to its end.
std::string ausgabe_lesen(int fd) {
  std::string text;
  char stueck[512];
  for (;;) {
    const ssize_t n = read(fd, stueck, sizeof stueck);
    if (n > 0)
      text.append(stueck, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
      return text;
  }
}

}  // namespace

// posix_spawn starts bubblewrap without first copying this process, which
// by now maps the engine and the toolkit.
Sandkastenprobe::Sandkastenprobe() {
  if (auto ok = laufzeit_ordner_taugt(); !ok) {
    ergebnis_ = std::move(ok);
    return;
  }
  gchar* programm = g_find_program_in_path("bwrap");
  if (!programm) {
    ergebnis_ = std::unexpected(std::string("bwrap fehlt"));
    return;
  }
  int rohr[2];
  if (pipe2(rohr, O_CLOEXEC) != 0) {
    ergebnis_ = std::unexpected(std::string(g_strerror(errno)));
    g_free(programm);
    return;
  }
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&aktionen, rohr[1], STDERR_FILENO);
  const char* argv[] = {
      programm,    "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--",
      "/bin/true", nullptr};
  const int fehler =
      posix_spawn(&kind_, programm, &aktionen, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&aktionen);
  g_free(programm);
  close(rohr[1]);
  if (fehler != 0) {
    ergebnis_ = std::unexpected(std::string(g_strerror(fehler)));
    close(rohr[0]);
    kind_ = -1;
    return;
  }
  fehlerausgabe_ = rohr[0];
}

Sandkastenprobe::~Sandkastenprobe() {
  // A start that ended before it asked still reaps its child.
  ergebnis();
}

const std::expected<void, std::string>& Sandkastenprobe::ergebnis() {
  if (ergebnis_) return *ergebnis_;
  // Read to the end before waiting: a child blocked on a full pipe would
  // never end.
  std::string fehlertext = ausgabe_lesen(fehlerausgabe_);
  close(fehlerausgabe_);
  int status = 0;
  pid_t fertig = 0;
  while ((fertig = waitpid(kind_, &status, 0)) < 0 && errno == EINTR) {
  }
  if (fertig < 0) {
    ergebnis_ = std::unexpected(std::string(g_strerror(errno)));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    ergebnis_.emplace();
  } else {
    while (!fehlertext.empty() && g_ascii_isspace(fehlertext.back())) fehlertext.pop_back();
    ergebnis_ = std::unexpected(fehlertext.empty() ? std::string("bwrap scheitert") : fehlertext);
  }
  return *ergebnis_;
}

void sandkasten_einschalten(WebKitWebContext* kontext, const char* vorposten,
                            Sandkastenprobe& probe) {
  if (const auto& ok = probe.ergebnis(); !ok) {
    g_printerr("Orvel Dashboard: die Seiten laufen ohne Sandbox (%s).\n", ok.error().c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(kontext, TRUE);
  // The web processes load the outpost from its folder: readable for them,
  // nothing more.
  if (vorposten) webkit_web_context_add_path_to_sandbox(kontext, vorposten, TRUE);
}

}  // namespace orvel::host::gtk
