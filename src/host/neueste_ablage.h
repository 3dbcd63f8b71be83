// A slot for work of which only the newest counts (a progress text), shared
// by the window hosts: a value put in while an older one still waits for the
// UI thread takes its place, so they never queue up there however fast they
// come.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace orvel::host {

template <typename T>
class NeuesteAblage {
 public:
  // From any thread. True when the slot was empty: the caller then has the
  // UI thread fetch it, once.
  bool ablegen(T wert) {
    std::lock_guard sperre(mutex_);
    const bool leer = !wartend_.has_value();
    wartend_ = std::move(wert);
    return leer;
  }

  // What waits now, taken out; nothing when it was taken already.
  std::optional<T> abholen() {
    std::lock_guard sperre(mutex_);
    return std::exchange(wartend_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::optional<T> wartend_;
};

}  // namespace orvel::host
