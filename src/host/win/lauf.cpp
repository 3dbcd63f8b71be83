#include <windows.h>

#include <algorithm>
#include <memory>

#include "host/befehlszeile.h"
#include "host/datei.h"
#include "host/lauf.h"
#include "host/win/griff.h"
#include "host/win/text.h"

namespace orvel::host {
namespace {

using Uhr = std::chrono::steady_clock;

std::string letzter_fehler() { return systemfehler(static_cast<int>(GetLastError())); }

struct AttributeLoeschen {
  void operator()(LPPROC_THREAD_ATTRIBUTE_LIST liste) const {
    DeleteProcThreadAttributeList(liste);
    delete[] reinterpret_cast<char*>(liste);
  }
};
using Attribute =
    std::unique_ptr<std::remove_pointer_t<LPPROC_THREAD_ATTRIBUTE_LIST>, AttributeLoeschen>;

// A list that lets the child inherit exactly `griffe`: another thread's pipe
// that is inheritable at this moment stays out of it.
std::expected<Attribute, std::string> nur_diese(HANDLE* griffe, std::size_t anzahl) {
  SIZE_T groesse = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &groesse);
  auto* roh = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(new char[groesse]);
  if (!InitializeProcThreadAttributeList(roh, 1, 0, &groesse)) {
    delete[] reinterpret_cast<char*>(roh);
    return std::unexpected(letzter_fehler());
  }
  Attribute liste(roh);
  if (!UpdateProcThreadAttribute(roh, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, griffe,
                                 anzahl * sizeof(HANDLE), nullptr, nullptr))
    return std::unexpected(letzter_fehler());
  return liste;
}

}  // namespace

std::expected<Lauf, std::string> lauf_abwarten(const std::filesystem::path& programm,
                                               const std::vector<std::string>& argumente,
                                               std::chrono::milliseconds grenze) {
  const auto ende = Uhr::now() + grenze;
  SECURITY_ATTRIBUTES erblich{sizeof erblich, nullptr, TRUE};
  HANDLE lesen_roh = nullptr, schreiben_roh = nullptr;
  if (!CreatePipe(&lesen_roh, &schreiben_roh, &erblich, 0))
    return std::unexpected(letzter_fehler());
  const win::Griff lesen(lesen_roh);
  win::Griff schreiben(schreiben_roh);
  SetHandleInformation(lesen.get(), HANDLE_FLAG_INHERIT, 0);

  // The child writes its own complaints where this process writes them,
  // when it has somewhere to write.
  win::Griff fehler;
  const HANDLE eigener_fehler = GetStdHandle(STD_ERROR_HANDLE);
  if (HANDLE kopie = nullptr;
      eigener_fehler && eigener_fehler != INVALID_HANDLE_VALUE &&
      DuplicateHandle(GetCurrentProcess(), eigener_fehler, GetCurrentProcess(), &kopie, 0, TRUE,
                      DUPLICATE_SAME_ACCESS))
    fehler.reset(kopie);
  HANDLE erben[2] = {schreiben.get(), fehler.get()};
  auto liste = nur_diese(erben, fehler ? 2 : 1);
  if (!liste) return std::unexpected(liste.error());

  STARTUPINFOEXW start{};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdOutput = schreiben.get();
  start.StartupInfo.hStdError = fehler.get();
  start.lpAttributeList = liste->get();
  std::vector<std::string> alle{pfad_text(programm)};
  alle.insert(alle.end(), argumente.begin(), argumente.end());
  std::wstring zeile = win::breit(windows_befehlszeile(alle));
  PROCESS_INFORMATION prozess{};
  if (!CreateProcessW(programm.c_str(), zeile.data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                      &start.StartupInfo, &prozess))
    return std::unexpected(letzter_fehler());
  const win::Griff kind(prozess.hProcess);
  CloseHandle(prozess.hThread);
  // Only the child holds the writing end now: its end ends the pipe.
  schreiben.reset();
  fehler.reset();

  Lauf lauf;
  bool beendet = false;
  for (;;) {
    DWORD vorhanden = 0;
    if (!PeekNamedPipe(lesen.get(), nullptr, 0, nullptr, &vorhanden, nullptr)) break;
    if (vorhanden > 0) {
      char stueck[4096];
      DWORD n = 0;
      if (!ReadFile(lesen.get(), stueck, std::min<DWORD>(vorhanden, sizeof stueck), &n, nullptr))
        break;
      const std::size_t platz = groesste_ausgabe - lauf.ausgabe.size();
      lauf.ausgabe.append(stueck, std::min<std::size_t>(platz, n));
      continue;
    }
    // Ended and read to the last byte, even if a grandchild kept the pipe.
    if (beendet) break;
    if (Uhr::now() >= ende) break;
    beendet = WaitForSingleObject(kind.get(), 10) == WAIT_OBJECT_0;
  }
  // A child that closed its output may still be on its way out.
  const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::max(ende - Uhr::now(), Uhr::duration::zero()));
  if (WaitForSingleObject(kind.get(), static_cast<DWORD>(rest.count())) != WAIT_OBJECT_0) {
    TerminateProcess(kind.get(), 1);
    WaitForSingleObject(kind.get(), INFINITE);
    return std::unexpected(nicht_beendet(grenze));
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(kind.get(), &code)) return std::unexpected(letzter_fehler());
  lauf.code = static_cast<int>(code);
  return lauf;
}

}  // namespace orvel::host
