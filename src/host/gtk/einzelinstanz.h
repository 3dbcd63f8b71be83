// One shell per user session: a lock file with flock and a Unix socket for
// the hand-over of a second start.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "uebergabe.h"

namespace orvel::host::gtk {

class Einzelinstanz {
 public:
  enum class Start {
    erster,      // this process is the running shell
    uebergeben,  // another shell runs and has been told; end with exit code 0
    ohne_schutz  // the lock is held but nobody answers: start as an ordinary shell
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

  // Accepts hand-overs on a thread of its own; `empfangen` is called for
  // each and must return once the running shell has acted on it.
  void lauschen(std::function<void(const Uebergabe&)> empfangen);

 private:
  int sperre_ = -1;
  int lauscher_ = -1;
  std::filesystem::path socket_;
};

// The folder of lock and socket: $XDG_RUNTIME_DIR, else a private folder of
// this user under /tmp.
std::filesystem::path sperr_ordner(std::string_view kennung);

}  // namespace orvel::host::gtk
