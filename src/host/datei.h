// File operations with the error texts the user sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace orvel::host {

// "Permission denied (os error 13)": the system's text and its number, for
// an error number of this system (errno, or a Windows error code).
std::string systemfehler(int fehlernummer);
std::string systemfehler(const std::error_code& fehler);

// A fresh sibling of `ziel` (".<name>.XXXXXX", created exclusively with
// `modus`), locked while this object holds it, that replaces `ziel` once it
// is complete and is removed otherwise. A sibling whose writer died (killed
// halfway) holds no lock any more and is cleared away by the next one. On
// Windows, where files have no mode bits, the lock is the open handle's
// share mode.
class Neudatei {
 public:
  static std::expected<Neudatei, std::string> anlegen(const std::filesystem::path& ziel,
                                                      unsigned modus);
  Neudatei(Neudatei&& andere) noexcept;
  Neudatei& operator=(Neudatei&&) = delete;
  ~Neudatei();

  std::expected<void, std::string> schreiben(std::string_view daten);
  // Everything written so far, mapped read-only through the file's own
  // handle: what is read there is what gets renamed into place. Valid until
  // the file is replaced or dropped.
  std::expected<std::span<const std::byte>, std::string> abbilden();
  // Flushes, closes and renames it over the target.
  std::expected<void, std::string> ersetzen();

  const std::filesystem::path& pfad() const { return pfad_; }

 private:
  Neudatei(std::filesystem::path ziel, std::filesystem::path pfad, std::intptr_t griff)
      : ziel_(std::move(ziel)), pfad_(std::move(pfad)), griff_(griff) {}
  void abbild_freigeben();
  std::filesystem::path ziel_, pfad_;
  std::intptr_t griff_ = -1;  // a file descriptor, or a Windows HANDLE
  void* abbild_ = nullptr;
  std::size_t abbild_laenge_ = 0;
};

// Whether `name` is one of the sibling names Neudatei gives `ziel`.
bool ist_neudatei_name(const std::filesystem::path& name, const std::filesystem::path& ziel);
std::filesystem::path neudatei_vorsilbe(const std::filesystem::path& ziel);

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

// Creates the folder and every missing parent; an existing folder is fine.
// The error carries the system's own error number.
std::expected<void, std::string> ordner_anlegen(const std::filesystem::path& pfad);

// Whether code in the folder may be mapped and run: false on a file system
// mounted noexec (a common hardening) and for a folder that cannot be
// looked at. Always true on Windows.
bool code_ausfuehrbar(const std::filesystem::path& ordner);

// A path as UTF-8 text, and back, the same on every system.
std::string pfad_text(const std::filesystem::path& pfad);
std::filesystem::path pfad_aus_text(std::string_view text);

}  // namespace orvel::host
