// Winsock before windows.h, which kanal.h brings.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include "engine/kanal.h"
#include "host/win/text.h"
// clang-format on

#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace attrappe {

namespace {

// Carries no data and merely wakes the window; the task itself waits in warteschlange.
constexpr UINT arbeit = WM_APP + 7;

SOCKET leitung = INVALID_SOCKET;
// Held for a whole line, so that lines from two threads do not mix on the connection.
std::mutex schreib_sperre;
HWND briefkasten = nullptr;
std::mutex warte_sperre;
std::deque<std::function<void()>> warteschlange;
// Read by tasks on the window's thread, so it needs no lock as long as it is set on that thread
// too.
std::function<void(const nlohmann::json&)> befehl_ziel;

void abarbeiten() {
  for (;;) {
    std::function<void()> a;
    {
      // The lock covers just the removal. The task runs without it and may queue further tasks
      // without blocking itself.
      std::lock_guard sperre(warte_sperre);
      if (warteschlange.empty()) return;
      a = std::move(warteschlange.front());
      warteschlange.pop_front();
    }
    a();
  }
}

LRESULT CALLBACK post(HWND h, UINT n, WPARAM w, LPARAM l) {
  if (n == arbeit) {
    abarbeiten();
    return 0;
  }
  if (n == WM_TIMER) {
    // SetTimer repeats until it is killed. Killing it first makes it fire once, even if the task
    // pumps messages itself.
    KillTimer(h, w);
    // The timer's id is the address of the function that spaeter allocated. The unique_ptr takes
    // it over and frees it after the call.
    std::unique_ptr<std::function<void()>> a(reinterpret_cast<std::function<void()>*>(w));
    (*a)();
    return 0;
  }
  return DefWindowProcW(h, n, w, l);
}

void einreihen(std::function<void()> a) {
  {
    std::lock_guard sperre(warte_sperre);
    warteschlange.push_back(std::move(a));
  }
  // Posted after the task is in the queue. One wake-up drains the whole queue, so a later one may
  // find it empty.
  PostMessageW(briefkasten, arbeit, 0, 0);
}

// One recv may bring half a line or several. What follows the line break stays in puffer: from
// {"a":1}\n{"b" the first line is returned and {"b" waits for more. False means that the
// connection was closed or failed.
bool zeile_lesen(std::string& puffer, std::string& zeile) {
  for (;;) {
    if (const auto ende = puffer.find('\n'); ende != std::string::npos) {
      zeile = puffer.substr(0, ende);
      puffer.erase(0, ende + 1);
      return true;
    }
    char stueck[65536];
    const int n = recv(leitung, stueck, sizeof stueck, 0);
    if (n <= 0) return false;
    puffer.append(stueck, static_cast<size_t>(n));
  }
}

}  // namespace

bool verbinden(nlohmann::json& einrichtung) {
  if (leitung != INVALID_SOCKET) return true;
  const char* ziel = std::getenv("ORVEL_ATTRAPPE");
  if (!ziel) return false;
  const std::string text(ziel);
  const auto doppelpunkt = text.rfind(':');
  WSADATA wsa;
  if (doppelpunkt == std::string::npos || WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(static_cast<u_short>(std::atoi(text.c_str() + doppelpunkt + 1)));
  inet_pton(AF_INET, text.substr(0, doppelpunkt).c_str(), &adresse.sin_addr);
  leitung = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (leitung == INVALID_SOCKET ||
      connect(leitung, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0)
    return false;
  BOOL an = TRUE;
  // Sends short lines at once instead of gathering them.
  setsockopt(leitung, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&an), sizeof an);

  WNDCLASSEXW klasse{};
  klasse.cbSize = sizeof klasse;
  klasse.lpfnWndProc = post;
  klasse.hInstance = GetModuleHandleW(nullptr);
  klasse.lpszClassName = L"OrvelAttrappePost";
  RegisterClassExW(&klasse);
  // A message-only window belongs to the thread that creates it, so queued tasks and timers run in
  // that thread's message loop.
  briefkasten = CreateWindowExW(0, klasse.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                klasse.hInstance, nullptr);

  // The command line shows what a restart started again.
  melden({{"ereignis", "hallo"},
          {"pid", GetCurrentProcessId()},
          {"befehlszeile", orvel::host::win::schmal(GetCommandLineW())}});
  // Shared with the reader thread, because bytes that arrived behind the set-up line are already
  // in it.
  auto puffer = std::make_shared<std::string>();
  std::string zeile;
  if (!zeile_lesen(*puffer, zeile)) return false;
  einrichtung = nlohmann::json::parse(zeile, nullptr, false);
  std::thread([puffer] {
    std::string z;
    while (zeile_lesen(*puffer, z)) {
      auto befehl = nlohmann::json::parse(z, nullptr, false);
      // The reader thread just parses; the command itself runs on the window's thread.
      einreihen([befehl = std::move(befehl)] {
        if (befehl_ziel) befehl_ziel(befehl);
      });
    }
  }).detach();
  return true;
}

void melden(const nlohmann::json& zeile) {
  // Invalid UTF-8 is replaced, where dump would otherwise throw. Without indentation the text
  // holds no raw line break, so the one added ends exactly one line.
  const std::string text =
      zeile.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard sperre(schreib_sperre);
  if (leitung != INVALID_SOCKET) send(leitung, text.data(), static_cast<int>(text.size()), 0);
}

void spaeter(std::function<void()> aufgabe, unsigned ms) {
  if (ms == 0) {
    einreihen(std::move(aufgabe));
    return;
  }
  auto* a = new std::function<void()>(std::move(aufgabe));
  SetTimer(briefkasten, reinterpret_cast<UINT_PTR>(a), ms, nullptr);
}

void befehle_an(std::function<void(const nlohmann::json&)> ausfuehren) {
  befehl_ziel = std::move(ausfuehren);
}

}  // namespace attrappe
