#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>

namespace orvel::host::gtk {

// Whether the engine's sandbox can run here, found out by a child process:
// bubblewrap making the namespaces the engine will ask of it. Started before
// the toolkit, it runs beside the toolkit's start instead of in front of the
// engine's; the web context asks for the answer.
class Sandkastenprobe {
 public:
  Sandkastenprobe();
  ~Sandkastenprobe();
  Sandkastenprobe(const Sandkastenprobe&) = delete;
  Sandkastenprobe& operator=(const Sandkastenprobe&) = delete;

  // Waits for the child the first time; the reason when the sandbox cannot
  // run.
  const std::expected<void, std::string>& ergebnis();

 private:
  pid_t kind_ = -1;
  int fehlerausgabe_ = -1;
  std::optional<std::expected<void, std::string>> ergebnis_;
};

}  // namespace orvel::host::gtk
