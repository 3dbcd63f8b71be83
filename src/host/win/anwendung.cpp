#include "host/win/anwendung.h"

#include <shellapi.h>

#include <konfiguration.h>

#include <thread>

#include "host/datei.h"
#include "host/starten.h"
#include "host/win/bekannte_ordner.h"
#include "host/win/fenster.h"
#include "host/win/text.h"

namespace orvel::host::win {

namespace fs = std::filesystem;

Anwendung::Anwendung() {
  int anzahl = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &anzahl);
  for (int i = 0; argv && i < anzahl; ++i) argumente_.push_back(schmal(argv[i]));
  LocalFree(argv);
  // A long path does not fit MAX_PATH: grow until the whole path fits.
  std::wstring pfad(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, pfad.data(), static_cast<DWORD>(pfad.size()));
    if (n < pfad.size()) {
      pfad.resize(n);
      break;
    }
    pfad.resize(pfad.size() * 2);
  }
  programm_ = pfad;
}

Anwendung::~Anwendung() = default;

bool Anwendung::an_laufende_uebergeben() {
  einzelinstanz_ = std::make_unique<Einzelinstanz>(konfiguration::kennung);
  if (einzelinstanz_->laeuft_schon()) {
    std::error_code ec;
    const fs::path ordner = fs::current_path(ec);
    if (einzelinstanz_->uebergeben(pfad_text(ordner), argumente_)) return true;
    // The running shell has no window to take it (it is starting or ending):
    // this one starts as an ordinary shell.
    return false;
  }
  // A hand-over brings the window forward; its arguments are not used. The
  // guard's window lives on this, the UI thread, so this runs there too.
  einzelinstanz_->horchen([this](const Uebergabe&) {
    if (fenster_) fenster_->nach_vorn();
  });
  return false;
}

std::expected<fs::path, std::string> Anwendung::daten_ordner() const {
  return roaming_ordner(konfiguration::kennung);
}

std::expected<fs::path, std::string> Anwendung::log_ordner() const {
  auto ordner = lokaler_ordner(konfiguration::kennung);
  if (ordner) *ordner /= "logs";
  return ordner;
}

std::expected<fs::path, std::string> Anwendung::download_ordner() const {
  return win::download_ordner();
}

std::expected<void, std::string> Anwendung::oeffnen(std::string_view url) {
  return ausfuehren(url, "");
}

std::expected<void, std::string> Anwendung::fenster_bauen(const FensterBauplan& plan) {
  // The engine's data under the local folder: a per-user install folder
  // stays as the setup program left it.
  auto lokal = lokaler_ordner(konfiguration::kennung);
  if (!lokal) return std::unexpected(lokal.error());
  auto roaming = roaming_ordner(konfiguration::kennung);
  if (!roaming) return std::unexpected(roaming.error());
  auto fenster = Fenster::bauen(*this, plan, befehle_,
                                programm_.parent_path() / L"WebView2Loader.dll", *lokal, *roaming);
  if (!fenster) return std::unexpected(fenster.error());
  fenster_ = std::move(*fenster);
  return {};
}

void Anwendung::skript_ausfuehren(std::string_view label, std::string skript) {
  if (fenster_ && label == "main") fenster_->skript_ausfuehren(std::move(skript));
}

void Anwendung::status_ausfuehren(std::string_view label, std::string skript) {
  if (fenster_ && label == "main") fenster_->status_ausfuehren(std::move(skript));
}

std::expected<void, std::string> Anwendung::aufgabe_starten(std::function<void()> aufgabe) {
  try {
    std::thread([aufgabe = std::move(aufgabe)] {
      // Below the window's priority: an update check or a download on a busy
      // machine waits for the UI thread, not the other way round.
      SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
      aufgabe();
    }).detach();
  } catch (const std::system_error& fehler) {
    return std::unexpected(systemfehler(fehler.code()));
  }
  return {};
}

std::expected<void, std::string> Anwendung::neu_starten() {
  // The new process is made first, held before its first instruction: a
  // program file that cannot start leaves this window as it is. It runs
  // only once this one has let go of what it would find taken (the
  // single-instance guard, which would send it back to this process, and
  // the engine's data folder), with the command line this one got.
  std::wstring zeile = GetCommandLineW();
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION prozess{};
  if (!CreateProcessW(programm_.c_str(), zeile.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                      nullptr, nullptr, &start, &prozess))
    return std::unexpected(systemfehler(static_cast<int>(GetLastError())));
  vor_dem_ende();
  // Its window may come to the front: the user asked for it in this one.
  AllowSetForegroundWindow(prozess.dwProcessId);
  const bool laeuft = ResumeThread(prozess.hThread) != static_cast<DWORD>(-1);
  const std::string fehler = laeuft ? "" : systemfehler(static_cast<int>(GetLastError()));
  if (!laeuft) TerminateProcess(prozess.hProcess, 1);
  CloseHandle(prozess.hThread);
  CloseHandle(prozess.hProcess);
  if (laeuft) prozess_beenden(0);
  // The window comes back by itself (vor_dem_ende's timer) with its page.
  return std::unexpected(fehler);
}

}  // namespace orvel::host::win

namespace orvel::host::win {

void Anwendung::vor_dem_ende() const {
  if (fenster_) fenster_->vor_dem_ende();
  if (einzelinstanz_) einzelinstanz_->freigeben();
}

}  // namespace orvel::host::win
