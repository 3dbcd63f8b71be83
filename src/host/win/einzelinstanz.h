// One shell per Windows log-on: a named mutex, and a hidden window of the
// running shell that receives the second start's command line.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/uebergabe.h"
#include "host/win/griff.h"

namespace orvel::host::win {

class Einzelinstanz {
 public:
  // Creates or opens the mutex `kennung` + "-sim" in the log-on's namespace.
  explicit Einzelinstanz(std::string_view kennung);
  ~Einzelinstanz();
  Einzelinstanz(const Einzelinstanz&) = delete;
  Einzelinstanz& operator=(const Einzelinstanz&) = delete;

  // Whether another shell held the mutex already.
  bool laeuft_schon() const { return laeuft_schon_; }

  // Second start: hands the working folder and the arguments to the running
  // shell's window, waiting at most 10 s for it. False when that window is
  // not there (the running shell is starting or ending): the caller starts as
  // an ordinary shell then.
  bool uebergeben(std::string_view arbeitsordner, const std::vector<std::string>& argumente);

  // First start: creates the hidden window. `empfang` runs on the thread
  // that created it, from its message loop, once per hand-over.
  bool horchen(std::function<void(const Uebergabe&)> empfang);

  // Lets go of the mutex from any thread, so that the next start is a first
  // one even while this process is still ending.
  void freigeben();

 private:
  static LRESULT CALLBACK fensterprozedur(HWND fenster, UINT nachricht, WPARAM w, LPARAM l);
  std::wstring klasse_, titel_;
  Griff mutex_;
  bool laeuft_schon_ = false;
  HWND fenster_ = nullptr;
  ATOM klassen_atom_ = 0;
  std::function<void(const Uebergabe&)> empfang_;
};

}  // namespace orvel::host::win
