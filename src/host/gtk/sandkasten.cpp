// The engine's web processes in their sandbox (bubblewrap: namespaces of
// their own, a seccomp filter, the user's files out of reach): a page or a
// foreign frame that exploits the engine gets no further than its process.
// The engine starts no web process where bubblewrap cannot run (no user
// namespaces, some containers) or its bus proxies find no runtime folder —
// a dead window — so both are tried first; where they fail, the pages run
// unsandboxed and one line says so.
#include <unistd.h>

#include <string>
#include <string_view>

#include "host/gtk/innen.h"

namespace orvel::host::gtk {
namespace {

// Whether bubblewrap can make the namespaces the engine asks of it; the
// reason when it cannot.
std::expected<void, std::string> bubblewrap_laeuft() {
  gchar* programm = g_find_program_in_path("bwrap");
  if (!programm) return std::unexpected(std::string("bwrap fehlt"));
  const gchar* argv[] = {
      programm,    "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--",
      "/bin/true", nullptr};
  gint status = 0;
  gchar* fehlertext = nullptr;
  GError* fehler = nullptr;
  const gboolean gestartet =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                   nullptr, nullptr, &fehlertext, &status, &fehler);
  g_free(programm);
  std::string grund;
  if (!gestartet) {
    grund = fehler ? fehler->message : "bwrap startet nicht";
  } else if (!g_spawn_check_wait_status(status, nullptr)) {
    grund = fehlertext && *fehlertext ? g_strchomp(fehlertext) : "bwrap scheitert";
  }
  g_clear_error(&fehler);
  g_free(fehlertext);
  if (!grund.empty()) return std::unexpected(grund);
  return {};
}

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

}  // namespace

void sandkasten_einschalten(WebKitWebContext* kontext, const char* vorposten) {
  auto ok = laufzeit_ordner_taugt();
  if (ok) ok = bubblewrap_laeuft();
  if (!ok) {
    g_printerr("Orvel Dashboard: die Seiten laufen ohne Sandbox (%s).\n", ok.error().c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(kontext, TRUE);
  // The web processes load the outpost from its folder: readable for them,
  // nothing more.
  if (vorposten) webkit_web_context_add_path_to_sandbox(kontext, vorposten, TRUE);
}

}  // namespace orvel::host::gtk
