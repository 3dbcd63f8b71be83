// The shell's state shared between the update tasks and the window callbacks.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace orvel::shell {

class Zustand {
 public:
  // The lock is held only to copy or replace, never while a page is called.
  std::optional<std::string> ausstehende_version() const {
    std::lock_guard sperre(mutex_);
    return ausstehende_version_;
  }
  void ausstehende_version_setzen(std::string version) {
    std::lock_guard sperre(mutex_);
    ausstehende_version_ = std::move(version);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> ausstehende_version_;
};

}  // namespace orvel::shell
