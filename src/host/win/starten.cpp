#include <windows.h>
// after windows.h
#include <objbase.h>
#include <shellapi.h>

#include <random>

#include "host/datei.h"
#include "host/starten.h"
#include "host/win/text.h"

namespace orvel::host {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> privater_temp_ordner(std::string_view name) {
  wchar_t tmp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, tmp);
  if (n == 0 || n > MAX_PATH)
    return std::unexpected(systemfehler(static_cast<int>(GetLastError())));
  std::random_device zufall;
  for (int versuch = 0; versuch < 100; ++versuch) {
    fs::path ordner = fs::path(std::wstring(tmp, n)) / pfad_aus_text(name);
    ordner += L"." + std::to_wstring(zufall()) + std::to_wstring(zufall());
    // A fresh folder inherits the user's temporary folder's access list,
    // which admits this user alone; one that exists was made by someone
    // else and is never used.
    if (CreateDirectoryW(ordner.c_str(), nullptr)) return ordner;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      return std::unexpected(systemfehler(static_cast<int>(GetLastError())));
  }
  return std::unexpected(systemfehler(ERROR_ALREADY_EXISTS));
}

std::expected<void, std::string> ausfuehren(std::string_view programm, std::string_view parameter) {
  const std::wstring datei = win::breit(programm);
  const std::wstring zeile = win::breit(parameter);
  // Some handlers the service may pick are COM objects and want this
  // thread's apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const auto ergebnis = reinterpret_cast<std::intptr_t>(
      ShellExecuteW(nullptr, L"open", datei.c_str(), zeile.empty() ? nullptr : zeile.c_str(),
                    nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) CoUninitialize();
  if (ergebnis > 32) return {};
  return std::unexpected(ausfuehr_fehler(ergebnis));
}

std::optional<std::string> installer_art() {
  const HMODULE modul = GetModuleHandleW(nullptr);
  const HRSRC eintrag = FindResourceW(modul, L"INSTALLER_ART", MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!eintrag) return std::nullopt;
  const HGLOBAL daten = LoadResource(modul, eintrag);
  const auto* text = daten ? static_cast<const char*>(LockResource(daten)) : nullptr;
  if (!text) return std::nullopt;
  std::string art(text, SizeofResource(modul, eintrag));
  // The resource compiler ends a string with a NUL.
  while (!art.empty() && art.back() == '\0') art.pop_back();
  if (art.empty()) return std::nullopt;
  return art;
}

void prozess_beenden(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace orvel::host
