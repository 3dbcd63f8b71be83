// The shell's state shared between the update tasks and the window callbacks.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace orvel::shell {

// At most `je_sekunde` calls a second, in bursts of as many: what a page may
// ask of the file system or of the user's programs, however it floods.
class Drossel {
 public:
  explicit Drossel(double je_sekunde) : rate_(je_sekunde), vorrat_(je_sekunde) {}
  bool erlaubt(std::chrono::steady_clock::time_point jetzt = std::chrono::steady_clock::now()) {
    std::lock_guard sperre(mutex_);
    if (zuletzt_) {
      const double sekunden = std::chrono::duration<double>(jetzt - *zuletzt_).count();
      if (sekunden > 0) vorrat_ = std::min(rate_, vorrat_ + sekunden * rate_);
    }
    zuletzt_ = jetzt;
    if (vorrat_ < 1.0) return false;
    vorrat_ -= 1.0;
    return true;
  }

 private:
  std::mutex mutex_;
  double rate_, vorrat_;
  std::optional<std::chrono::steady_clock::time_point> zuletzt_;
};

class Zustand {
 public:
  // One manual update check and one installation at a time: a page that
  // calls again meanwhile joins the one under way.
  std::atomic<bool> pruefung_laeuft{false};
  std::atomic<bool> installation_laeuft{false};
  // Page calls that write a file or start a program.
  Drossel schreiben{10}, oeffnen{10};

  // The lock is held only to copy or replace, never while a page is called.
  std::optional<std::string> ausstehende_version() const {
    std::lock_guard sperre(mutex_);
    return ausstehende_version_;
  }
  void ausstehende_version_setzen(std::string version) {
    std::lock_guard sperre(mutex_);
    ausstehende_version_ = std::move(version);
  }

  // The window has shown its first page beyond the start page.
  void seite_angekommen() {
    {
      std::lock_guard sperre(mutex_);
      seite_da_ = true;
    }
    seite_signal_.notify_all();
  }
  // Waits for that at most `hoechstens`; true when it came.
  bool auf_seite_warten(std::chrono::milliseconds hoechstens) const {
    std::unique_lock sperre(mutex_);
    return seite_signal_.wait_for(sperre, hoechstens, [this] { return seite_da_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable seite_signal_;
  std::optional<std::string> ausstehende_version_;
  bool seite_da_ = false;
};

}  // namespace orvel::shell
