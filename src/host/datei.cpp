#include "datei.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace orvel::host {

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

}  // namespace

std::expected<void, std::string> atomar_schreiben(const std::filesystem::path& ziel,
                                                  std::string_view inhalt, unsigned modus) {
  std::string vorlage =
      (ziel.parent_path() / ("." + ziel.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(vorlage.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(systemfehler(errno));

  int fehler = 0;
  if (::fchmod(fd, static_cast<mode_t>(modus)) != 0 || !alles_schreiben(fd, inhalt) ||
      ::fsync(fd) != 0)
    fehler = errno;
  if (::close(fd) != 0 && fehler == 0) fehler = errno;
  if (fehler == 0 && ::rename(vorlage.c_str(), ziel.c_str()) != 0) fehler = errno;
  if (fehler != 0) {
    ::unlink(vorlage.c_str());
    return std::unexpected(systemfehler(fehler));
  }
  return {};
}

std::expected<std::string, std::string> ganz_lesen(const std::filesystem::path& pfad) {
  const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(systemfehler(errno));
  std::string inhalt;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
    inhalt.reserve(static_cast<size_t>(info.st_size));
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
    inhalt.append(puffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return inhalt;
}

}  // namespace orvel::host
