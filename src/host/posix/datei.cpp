/*
 * Replaces, reads and appends files through POSIX calls, with failures returned as text. A
 * replacement is built in a temporary file beside its target: anlegen creates and locks it,
 * schreiben fills it, abbilden maps it for reading back, and ersetzen renames it over the target.
 * Without a successful ersetzen, the destructor removes the temporary file. The lock lets
 * rest_entfernen_wenn_frei tell a living writer's file from an abandoned one.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "host/datei.h"
#include "host/datei_system.h"

namespace orvel::host {

namespace fs = std::filesystem;

std::string systemfehler(int fehlernummer) {
  return systemfehler(std::error_code(fehlernummer, std::generic_category()));
}

namespace {

int fd_von(std::intptr_t griff) { return static_cast<int>(griff); }

bool alles_schreiben(int fd, std::string_view inhalt) {
  // write may take only part: if 4 of 10 bytes go out, the next round offers the other 6.
  while (!inhalt.empty()) {
    const ssize_t n = ::write(fd, inhalt.data(), inhalt.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    inhalt.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Opens without following a link and without waiting on a pipe, then holds
// only what is a regular file.
int regulaer_oeffnen(const fs::path& pfad, int flags, unsigned modus = 0) {
  const int fd = ::open(pfad.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, modus);
  // One int carries both outcomes: a descriptor, or the negated errno that callers turn back into
  // text.
  if (fd < 0) return -errno;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -EINVAL;
  }
  return fd;
}

}  // namespace

void rest_entfernen_wenn_frei(const fs::path& rest) {
  const int fd = regulaer_oeffnen(rest, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return;
  // A living writer holds the lock; a dead one's file is free to go.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(rest.c_str());
  ::close(fd);
}

std::expected<Neudatei, std::string> Neudatei::anlegen(const fs::path& ziel, unsigned modus) {
  reste_entfernen(ziel);
  std::string vorlage = (ziel.parent_path() / neudatei_vorsilbe(ziel)).string() + "XXXXXX";
  // mkostemp writes the chosen name into vorlage itself. The file shares the target's folder, so
  // the later rename stays within one file system.
  const int fd = ::mkostemp(vorlage.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(systemfehler(errno));
  Neudatei neu(ziel, vorlage, fd);
  // fchmod sets the mode exactly, since mkostemp creates with 0600 and the umask does not apply
  // here.
  if (::flock(fd, LOCK_EX) != 0 || ::fchmod(fd, static_cast<mode_t>(modus)) != 0)
    return std::unexpected(systemfehler(errno));
  return neu;
}

Neudatei::~Neudatei() {
  abbild_freigeben();
  // After a successful ersetzen the path is empty and the handle -1, so the finished file is left
  // alone.
  if (!pfad_.empty()) ::unlink(pfad_.c_str());
  if (griff_ >= 0) ::close(fd_von(griff_));
}

void Neudatei::abbild_freigeben() {
  if (abbild_) ::munmap(abbild_, abbild_laenge_);
  abbild_ = nullptr;
}

std::expected<void, std::string> Neudatei::schreiben(std::string_view daten) {
  if (!alles_schreiben(fd_von(griff_), daten)) return std::unexpected(systemfehler(errno));
  return {};
}

// The returned span points into the mapping: it ends with the next abbilden, with ersetzen or with
// the object.
std::expected<std::span<const std::byte>, std::string> Neudatei::abbilden() {
  abbild_freigeben();
  struct stat info;
  if (::fstat(fd_von(griff_), &info) != 0) return std::unexpected(systemfehler(errno));
  const auto laenge = static_cast<size_t>(info.st_size);
  // mmap refuses a length of zero, so an empty file gets an empty span.
  if (laenge == 0) return std::span<const std::byte>();
  void* p = ::mmap(nullptr, laenge, PROT_READ, MAP_PRIVATE, fd_von(griff_), 0);
  if (p == MAP_FAILED) return std::unexpected(systemfehler(errno));
  abbild_ = p;
  abbild_laenge_ = laenge;
  return std::span(static_cast<const std::byte*>(p), laenge);
}

std::expected<void, std::string> Neudatei::ersetzen() {
  abbild_freigeben();
  const int fd = fd_von(griff_);
  int fehler = 0;
  // Synced before the rename, so that after a crash the target's name does not stand for data that
  // never reached the disk.
  if (::fsync(fd) != 0) fehler = errno;
  // Renamed while still locked, so no sweeper takes it for a leftover.
  if (fehler == 0 && ::rename(pfad_.c_str(), ziel_.c_str()) != 0) fehler = errno;
  if (fehler != 0) return std::unexpected(systemfehler(fehler));
  pfad_.clear();
  griff_ = -1;
  if (::close(fd) != 0) return std::unexpected(systemfehler(errno));
  return {};
}

std::expected<std::string, std::string> ganz_lesen(const fs::path& pfad, std::uint64_t hoechstens) {
  const int fd = regulaer_oeffnen(pfad, O_RDONLY);
  if (fd == -EINVAL) return std::unexpected(std::string("not a regular file"));
  if (fd < 0) return std::unexpected(systemfehler(-fd));
  std::string inhalt;
  char puffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, puffer, sizeof puffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may overwrite errno.
      const int fehler = errno;
      ::close(fd);
      return std::unexpected(systemfehler(fehler));
    }
    if (n == 0) break;
    // Subtracting avoids overflow, and inhalt never exceeds the limit. With a limit of 100000 and
    // 65536 bytes read, 34464 more still pass; one byte beyond is refused.
    if (static_cast<std::uint64_t>(n) > hoechstens - inhalt.size()) {
      ::close(fd);
      return std::unexpected("larger than " + std::to_string(hoechstens) + " bytes");
    }
    inhalt.append(puffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return inhalt;
}

std::expected<void, std::string> anhaengen(const fs::path& pfad, std::string_view text) {
  const int fd = regulaer_oeffnen(pfad, O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd == -EINVAL) return std::unexpected(std::string("not a regular file"));
  if (fd < 0) return std::unexpected(systemfehler(-fd));
  const ssize_t n = ::write(fd, text.data(), text.size());
  const int fehler = n < 0 ? errno : 0;
  ::close(fd);
  if (fehler) return std::unexpected(systemfehler(fehler));
  return {};
}

std::expected<void, std::string> ordner_anlegen(const fs::path& pfad) {
  std::error_code ec;
  fs::create_directories(pfad, ec);
  if (ec) return std::unexpected(systemfehler(ec));
  return {};
}

bool code_ausfuehrbar(const fs::path& ordner) {
  struct statvfs werte {};
  // A folder whose file system cannot be queried counts as not executable.
  return ::statvfs(ordner.c_str(), &werte) == 0 && !(werte.f_flag & ST_NOEXEC);
}

}  // namespace orvel::host
