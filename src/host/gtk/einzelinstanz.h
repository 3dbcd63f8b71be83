// One shell per user session: a lock file with flock and a Unix socket for
// the hand-over of a second start.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/uebergabe.h"

namespace orvel::host::gtk {

class Einzelinstanz {
 public:
  enum class Start {
    erster,      // this process is the running shell
    uebergeben,  // another shell runs and has been told; end with exit code 0
    ohne_schutz  // no folder can hold the lock, or its holder does not answer:
                 // start as an ordinary shell (said on standard error)
  };

  Einzelinstanz() = default;
  Einzelinstanz(const Einzelinstanz&) = delete;
  ~Einzelinstanz();

  // The guard: takes the lock "<kennung>-sim", or hands `argumente` to the
  // shell that holds it through "<kennung>-siw".
  Start pruefen(std::string_view kennung, const std::vector<std::string>& argumente);

  // Lets the lock survive an execv of this process, so the restarted shell
  // is still the running one and no second start slips in between.
  void fuer_neustart_behalten();
  // After a failed execv: the lock is this process's own again.
  void wieder_halten();

  // Accepts hand-overs on a thread of its own; `empfangen` is called for
  // each, with the second start's activation tokens (aktivierung.h; empty
  // without), and must return once the running shell has acted on it.
  void lauschen(std::function<void(const Uebergabe&, const std::string&)> empfangen);

 private:
  int sperre_ = -1;
  int lauscher_ = -1;
  int ordner_ = -1;   // the folder of lock and socket
  std::string name_;  // the socket's name in it
};

// The folders that may hold lock and socket, first choice first:
// $XDG_RUNTIME_DIR, a private folder of this user under /tmp, one in the
// user's cache folder.
struct SperrOrdner {
  std::filesystem::path pfad;
  bool eigener;  // made by the shell, private to this user (not the session's)
};
std::vector<SperrOrdner> sperr_ordner(std::string_view kennung);

}  // namespace orvel::host::gtk
