#include "host/datei.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace orvel::host {

namespace fs = std::filesystem;

std::string systemfehler(int fehlernummer) {
  return std::generic_category().message(fehlernummer) + " (os error " +
         std::to_string(fehlernummer) + ")";
}

namespace {

bool alles_schreiben(int fd, std::string_view inhalt) {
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

std::string vorsilbe(const fs::path& ziel) { return "." + ziel.filename().string() + "."; }

// ".<name>." followed by the six characters mkostemp puts there.
bool ist_rest(std::string_view name, std::string_view vorsilbe) {
  if (name.size() != vorsilbe.size() + 6 || !name.starts_with(vorsilbe)) return false;
  for (char c : name.substr(vorsilbe.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Opens without following a link and without waiting on a pipe, then holds
// only what is a regular file.
int regulaer_oeffnen(const fs::path& pfad, int flags, unsigned modus = 0) {
  const int fd = ::open(pfad.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, modus);
  if (fd < 0) return -errno;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -EINVAL;
  }
  return fd;
}

}  // namespace

void reste_entfernen(const fs::path& ziel) {
  const fs::path ordner = ziel.parent_path().empty() ? fs::path(".") : ziel.parent_path();
  DIR* verzeichnis = ::opendir(ordner.c_str());
  if (!verzeichnis) return;
  const std::string vor = vorsilbe(ziel);
  while (const dirent* eintrag = ::readdir(verzeichnis)) {
    if (!ist_rest(eintrag->d_name, vor)) continue;
    const fs::path rest = ordner / eintrag->d_name;
    const int fd = regulaer_oeffnen(rest, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) continue;
    // A living writer holds the lock; a dead one's file is free to go.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(rest.c_str());
    ::close(fd);
  }
  ::closedir(verzeichnis);
}

std::expected<Neudatei, std::string> Neudatei::anlegen(const fs::path& ziel, unsigned modus) {
  reste_entfernen(ziel);
  std::string vorlage = (ziel.parent_path() / (vorsilbe(ziel) + "XXXXXX")).string();
  const int fd = ::mkostemp(vorlage.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(systemfehler(errno));
  Neudatei neu(ziel, vorlage, fd);
  if (::flock(fd, LOCK_EX) != 0 || ::fchmod(fd, static_cast<mode_t>(modus)) != 0)
    return std::unexpected(systemfehler(errno));
  return neu;
}

Neudatei::Neudatei(Neudatei&& andere) noexcept
    : ziel_(std::move(andere.ziel_)), pfad_(std::move(andere.pfad_)), fd_(andere.fd_) {
  andere.fd_ = -1;
  andere.pfad_.clear();
}

Neudatei::~Neudatei() {
  if (!pfad_.empty()) ::unlink(pfad_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> Neudatei::schreiben(std::string_view daten) {
  if (!alles_schreiben(fd_, daten)) return std::unexpected(systemfehler(errno));
  return {};
}

std::expected<void, std::string> Neudatei::ersetzen() {
  int fehler = 0;
  if (::fsync(fd_) != 0) fehler = errno;
  // Renamed while still locked, so no sweeper takes it for a leftover.
  if (fehler == 0 && ::rename(pfad_.c_str(), ziel_.c_str()) != 0) fehler = errno;
  if (fehler != 0) return std::unexpected(systemfehler(fehler));
  pfad_.clear();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return std::unexpected(systemfehler(errno));
  return {};
}

std::expected<void, std::string> atomar_schreiben(const fs::path& ziel, std::string_view inhalt,
                                                  unsigned modus) {
  auto neu = Neudatei::anlegen(ziel, modus);
  if (!neu) return std::unexpected(neu.error());
  if (auto ok = neu->schreiben(inhalt); !ok) return ok;
  return neu->ersetzen();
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
      const int fehler = errno;
      ::close(fd);
      return std::unexpected(systemfehler(fehler));
    }
    if (n == 0) break;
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

bool json_text_sauber(std::string_view text) {
  return !text.starts_with("\xEF\xBB\xBF") && text.find('\0') == std::string_view::npos;
}

}  // namespace orvel::host
