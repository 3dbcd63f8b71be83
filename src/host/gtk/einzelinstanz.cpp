#include "host/gtk/einzelinstanz.h"

#include "host/gtk/aktivierung.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/datei.h"

namespace orvel::host::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint32_t max_laenge = 1 << 20;

using Frist = std::chrono::steady_clock::time_point;

// Waits until `fd` is ready for `was`, but never past `frist`.
bool bereit(int fd, short was, Frist frist) {
  for (;;) {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        frist - std::chrono::steady_clock::now());
    if (rest.count() <= 0) return false;
    pollfd p{fd, was, 0};
    const int n = ::poll(&p, 1, static_cast<int>(rest.count()));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

bool alles_schreiben(int fd, const void* daten, size_t n, Frist frist) {
  const auto* p = static_cast<const char*>(daten);
  while (n > 0) {
    if (!bereit(fd, POLLOUT, frist)) return false;
    const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool alles_lesen(int fd, void* daten, size_t n, Frist frist) {
  auto* p = static_cast<char*>(daten);
  while (n > 0) {
    if (!bereit(fd, POLLIN, frist)) return false;
    const ssize_t k = ::recv(fd, p, n, MSG_DONTWAIT);
    if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

Frist in(std::chrono::milliseconds dauer) { return std::chrono::steady_clock::now() + dauer; }

// The socket's address through the folder's descriptor: short whatever the
// folder's path, so a long XDG_RUNTIME_DIR never switches the guard off.
bool adresse(int ordner, std::string_view name, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  const std::string pfad = "/proc/self/fd/" + std::to_string(ordner) + "/" + std::string(name);
  if (pfad.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, pfad.c_str(), pfad.size());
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

// Sends the hand-over and waits for the running shell to take it: 10 s in
// all, however the two halves share them.
bool uebergeben(int ordner, std::string_view name, const std::vector<std::string>& argumente) {
  sockaddr_un a;
  if (!adresse(ordner, name, a)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return false;
  }
  std::error_code ec;
  const std::string text = uebergabe_kodieren(fs::current_path(ec).string(), argumente);
  const Frist frist = in(10'000ms);
  auto senden = [&](std::uint32_t art, const std::string& daten) {
    const std::uint32_t kopf[2] = {art, static_cast<std::uint32_t>(daten.size())};
    return alles_schreiben(fd, kopf, sizeof kopf, frist) &&
           alles_schreiben(fd, daten.data(), daten.size(), frist);
  };
  // The launcher's token goes first, so the hand-over's own frame stays
  // the last one and a reader knows no more comes after it.
  const std::string token = eigene_aktivierung();
  if ((token.empty() || senden(aktivierung_art, token)) && senden(uebergabe_art, text)) {
    char quittung;
    // Given up at the deadline: the second start ends all the same.
    (void)alles_lesen(fd, &quittung, 1, frist);
  }
  ::close(fd);
  return true;
}

// A folder only this user can write to, or nothing.
bool vertraut(const fs::path& ordner, mode_t verboten) {
  struct stat info;
  return ::lstat(ordner.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & verboten) == 0;
}

void ohne_schutz_melden(const std::string& grund) {
  std::fprintf(stderr, "Orvel Dashboard läuft ohne Schutz vor einem zweiten Start: %s\n",
               grund.c_str());
}

}  // namespace

std::vector<SperrOrdner> sperr_ordner(std::string_view kennung) {
  std::vector<SperrOrdner> ordner;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && fs::path(xdg).is_absolute())
    ordner.push_back({xdg, false});
  ordner.push_back(
      {fs::path("/tmp") / (std::string(kennung) + "-" + std::to_string(::getuid())), true});
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (cache && fs::path(cache).is_absolute())
    ordner.push_back({fs::path(cache) / kennung, true});
  else if (home && fs::path(home).is_absolute())
    ordner.push_back({fs::path(home) / ".cache" / kennung, true});
  return ordner;
}

Einzelinstanz::~Einzelinstanz() {
  if (lauscher_ >= 0) ::close(lauscher_);
  if (ordner_ >= 0) ::close(ordner_);
}

Einzelinstanz::Start Einzelinstanz::pruefen(std::string_view kennung,
                                            const std::vector<std::string>& argumente) {
  // The first folder that can hold the lock file. Every start of the session
  // walks the same list, so all of them meet in the same place.
  const std::string sperr_name = std::string(kennung) + "-sim";
  name_ = std::string(kennung) + "-siw";
  std::string grund = "kein Ordner für die Sperre";
  int fd = -1;
  fs::path sperre;
  for (const auto& [ordner, eigener] : sperr_ordner(kennung)) {
    // Our own private folders are made here; the session's runtime folder
    // only needs to be this user's.
    if (eigener) {
      std::error_code ec;
      fs::create_directories(ordner.parent_path(), ec);
      ::mkdir(ordner.c_str(), 0700);
    }
    if (!vertraut(ordner, eigener ? 077 : 022)) {
      grund = ordner.string() + " gehört nicht diesem Benutzer allein";
      continue;
    }
    sperre = ordner / sperr_name;
    if (const int geerbt = geerbte_sperre(sperre); geerbt >= 0) {
      ::fcntl(geerbt, F_SETFD, FD_CLOEXEC);
      sperre_ = geerbt;
      ordner_ = ::open(ordner.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      return Start::erster;
    }
    fd = ::open(sperre.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ordner_ = ::open(ordner.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      break;
    }
    grund = sperre.string() + ": " + systemfehler(errno);
  }
  if (fd < 0 || ordner_ < 0) {
    if (fd >= 0) ::close(fd);
    ohne_schutz_melden(grund);
    return Start::ohne_schutz;
  }

  // A shell that has the lock but no endpoint yet is still starting; one
  // that is ending lets go of the lock soon. Wait a little for either.
  const auto ende = std::chrono::steady_clock::now() + 3s;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      sperre_ = fd;
      return Start::erster;
    }
    if (uebergeben(ordner_, name_, argumente)) {
      ::close(fd);
      return Start::uebergeben;
    }
    if (std::chrono::steady_clock::now() > ende) {
      ::close(fd);
      ohne_schutz_melden("die laufende Hülle hält die Sperre, antwortet aber nicht");
      return Start::ohne_schutz;
    }
    std::this_thread::sleep_for(50ms);
  }
}

void Einzelinstanz::fuer_neustart_behalten() {
  if (sperre_ >= 0) ::fcntl(sperre_, F_SETFD, 0);
}

void Einzelinstanz::wieder_halten() {
  if (sperre_ >= 0) ::fcntl(sperre_, F_SETFD, FD_CLOEXEC);
}

void Einzelinstanz::lauschen(std::function<void(const Uebergabe&, const std::string&)> empfangen) {
  if (sperre_ < 0) return;
  sockaddr_un a;
  if (!adresse(ordner_, name_, a)) return;
  lauscher_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (lauscher_ < 0) return;
  // We hold the lock: whatever socket file is there is a stale one.
  ::unlinkat(ordner_, name_.c_str(), 0);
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
      const Frist frist = in(2'000ms);
      std::uint32_t art = 0;
      std::string daten, token;
      auto rahmen_lesen = [&] {
        std::uint32_t kopf[2];
        if (!alles_lesen(verbindung, kopf, sizeof kopf, frist) || kopf[1] > max_laenge)
          return false;
        art = kopf[0];
        daten.resize(kopf[1]);
        return alles_lesen(verbindung, daten.data(), daten.size(), frist);
      };
      if (::getsockopt(verbindung, SOL_SOCKET, SO_PEERCRED, &wer, &laenge) == 0 &&
          wer.uid == ::getuid() && rahmen_lesen() &&
          (art != aktivierung_art || (token = daten, rahmen_lesen()))) {
        if (auto u = uebergabe_lesen(art, daten)) empfangen(*u, token);
        (void)alles_schreiben(verbindung, "1", 1, in(2'000ms));
      }
      ::close(verbindung);
    }
  }).detach();
}

}  // namespace orvel::host::gtk
