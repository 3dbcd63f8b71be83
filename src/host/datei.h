// File operations with the error texts the user sees.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvel::host {

// "Permission denied (os error 13)": the system's text and its number.
std::string systemfehler(int fehlernummer);

// A fresh sibling of `ziel` (".<name>.XXXXXX", created exclusively with
// `modus`), locked while this object holds it, that replaces `ziel` once it
// is complete and is removed otherwise. A sibling whose writer died (killed
// halfway) holds no lock any more and is cleared away by the next one.
class Neudatei {
 public:
  static std::expected<Neudatei, std::string> anlegen(const std::filesystem::path& ziel,
                                                      unsigned modus);
  Neudatei(Neudatei&& andere) noexcept;
  Neudatei& operator=(Neudatei&&) = delete;
  ~Neudatei();

  std::expected<void, std::string> schreiben(std::string_view daten);
  // Flushes, closes and renames it over the target.
  std::expected<void, std::string> ersetzen();

  int fd() const { return fd_; }
  const std::filesystem::path& pfad() const { return pfad_; }

 private:
  Neudatei(std::filesystem::path ziel, std::filesystem::path pfad, int fd)
      : ziel_(std::move(ziel)), pfad_(std::move(pfad)), fd_(fd) {}
  std::filesystem::path ziel_, pfad_;
  int fd_ = -1;
};

// Removes the siblings of `ziel` that a writer left behind when it died.
void reste_entfernen(const std::filesystem::path& ziel);

// Replaces the file's whole content so that a crash at any moment leaves
// either the old or the new content: a sibling file is written (fresh name,
// exclusive create, `modus`), flushed and renamed over the target.
std::expected<void, std::string> atomar_schreiben(const std::filesystem::path& ziel,
                                                  std::string_view inhalt, unsigned modus = 0600);

// The whole file, if it is a regular file of at most `hoechstens` bytes. A
// pipe, a device or a link to one is refused at once instead of read: a
// stored file never makes the caller wait or fill its memory.
std::expected<std::string, std::string> ganz_lesen(const std::filesystem::path& pfad,
                                                   std::uint64_t hoechstens);

// Appends `text` in one write, if the file is a regular file or can be
// created as one; never waits on a pipe.
std::expected<void, std::string> anhaengen(const std::filesystem::path& pfad,
                                           std::string_view text);

// Whether a stored JSON file's text may be parsed at all: a byte-order mark
// or a NUL byte (after which the parser would stop reading) make it unusable.
bool json_text_sauber(std::string_view text);

}  // namespace orvel::host
