#include "einzelinstanz.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace orvel::host::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint32_t max_laenge = 1 << 20;

bool alles_schreiben(int fd, const void* daten, size_t n) {
  const auto* p = static_cast<const char*>(daten);
  while (n > 0) {
    const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool alles_lesen(int fd, void* daten, size_t n) {
  auto* p = static_cast<char*>(daten);
  while (n > 0) {
    const ssize_t k = ::recv(fd, p, n, 0);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

void zeitlimit(int fd, std::chrono::milliseconds ms) {
  timeval tv{static_cast<time_t>(ms.count() / 1000),
             static_cast<suseconds_t>(ms.count() % 1000 * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool adresse(const fs::path& pfad, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (pfad.native().size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, pfad.c_str(), pfad.native().size());
  return true;
}

// A restarted shell (execv) still holds the lock through the descriptor its
// former self kept open across the exec: find that one instead of locking
// anew.
int geerbte_sperre(const fs::path& pfad) {
  struct stat datei;
  if (::stat(pfad.c_str(), &datei) != 0) return -1;
  DIR* ordner = ::opendir("/proc/self/fd");
  if (!ordner) return -1;
  int gefunden = -1;
  while (dirent* e = ::readdir(ordner)) {
    const int fd = std::atoi(e->d_name);
    if (fd <= 2 || fd == ::dirfd(ordner)) continue;
    struct stat offen;
    if (::fstat(fd, &offen) == 0 && offen.st_dev == datei.st_dev && offen.st_ino == datei.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      gefunden = fd;
      break;
    }
  }
  ::closedir(ordner);
  return gefunden;
}

// Sends the hand-over and waits at most 10 s for the running shell to take it.
bool uebergeben(const fs::path& socket, const std::vector<std::string>& argumente) {
  sockaddr_un a;
  if (!adresse(socket, a)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return false;
  }
  std::error_code ec;
  const std::string text = uebergabe_kodieren(fs::current_path(ec).string(), argumente);
  const std::uint32_t kopf[2] = {uebergabe_art, static_cast<std::uint32_t>(text.size())};
  zeitlimit(fd, 10'000ms);
  if (alles_schreiben(fd, kopf, sizeof kopf) && alles_schreiben(fd, text.data(), text.size())) {
    char quittung;
    // Given up after the time limit: the second start ends all the same.
    (void)alles_lesen(fd, &quittung, 1);
  }
  ::close(fd);
  return true;
}

}  // namespace

fs::path sperr_ordner(std::string_view kennung) {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && fs::path(xdg).is_absolute()) {
    struct stat info;
    if (::stat(xdg, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()) return xdg;
  }
  const fs::path privat =
      fs::path("/tmp") / (std::string(kennung) + "-" + std::to_string(::getuid()));
  ::mkdir(privat.c_str(), 0700);
  struct stat info;
  // Someone else's folder, or one others may write to, is not ours to trust.
  if (::lstat(privat.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0)
    return {};
  return privat;
}

Einzelinstanz::~Einzelinstanz() {
  if (lauscher_ >= 0) ::close(lauscher_);
}

Einzelinstanz::Start Einzelinstanz::pruefen(std::string_view kennung,
                                            const std::vector<std::string>& argumente) {
  const fs::path ordner = sperr_ordner(kennung);
  if (ordner.empty()) return Start::ohne_schutz;
  const fs::path sperre = ordner / (std::string(kennung) + "-sim");
  socket_ = ordner / (std::string(kennung) + "-siw");

  sperre_ = geerbte_sperre(sperre);
  if (sperre_ >= 0) {
    ::fcntl(sperre_, F_SETFD, FD_CLOEXEC);
    return Start::erster;
  }
  const int fd = ::open(sperre.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Start::ohne_schutz;

  // A shell that has the lock but no endpoint yet is still starting; one
  // that is ending lets go of the lock soon. Wait a little for either.
  const auto ende = std::chrono::steady_clock::now() + 3s;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      sperre_ = fd;
      return Start::erster;
    }
    if (uebergeben(socket_, argumente)) {
      ::close(fd);
      return Start::uebergeben;
    }
    if (std::chrono::steady_clock::now() > ende) {
      ::close(fd);
      return Start::ohne_schutz;
    }
    std::this_thread::sleep_for(50ms);
  }
}

void Einzelinstanz::fuer_neustart_behalten() {
  if (sperre_ >= 0) ::fcntl(sperre_, F_SETFD, 0);
}

void Einzelinstanz::lauschen(std::function<void(const Uebergabe&)> empfangen) {
  if (sperre_ < 0) return;
  sockaddr_un a;
  if (!adresse(socket_, a)) return;
  lauscher_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (lauscher_ < 0) return;
  // We hold the lock: whatever socket file is there is a stale one.
  ::unlink(socket_.c_str());
  const mode_t maske = ::umask(077);
  const bool gebunden = ::bind(lauscher_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::umask(maske);
  if (!gebunden || ::listen(lauscher_, 32) != 0) {
    ::close(lauscher_);
    lauscher_ = -1;
    return;
  }
  std::thread([fd = lauscher_, empfangen = std::move(empfangen)] {
    for (;;) {
      const int verbindung = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (verbindung < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      // Only this user's own processes may bring the window forward.
      ucred wer{};
      socklen_t laenge = sizeof wer;
      std::uint32_t kopf[2];
      std::string daten;
      zeitlimit(verbindung, 2'000ms);
      if (::getsockopt(verbindung, SOL_SOCKET, SO_PEERCRED, &wer, &laenge) == 0 &&
          wer.uid == ::getuid() && alles_lesen(verbindung, kopf, sizeof kopf) &&
          kopf[1] <= max_laenge) {
        daten.resize(kopf[1]);
        if (alles_lesen(verbindung, daten.data(), daten.size())) {
          if (auto u = uebergabe_lesen(kopf[0], daten)) empfangen(*u);
          (void)alles_schreiben(verbindung, "1", 1);
        }
      }
      ::close(verbindung);
    }
  }).detach();
}

}  // namespace orvel::host::gtk
