/*
 * Asks the shell for a per-user folder and, for the two app-data folders, appends the caller's
 * identifier. None of these calls creates that subfolder; a failed lookup passes through unchanged
 * as error text.
 */
#include "host/win/bekannte_ordner.h"

#include <windows.h>
// after windows.h
#include <knownfolders.h>
#include <shlobj.h>

#include "host/datei.h"
#include "host/win/griff.h"

namespace orvel::host::win {

namespace fs = std::filesystem;

namespace {

std::expected<fs::path, std::string> bekannter_ordner(REFKNOWNFOLDERID id) {
  wchar_t* pfad = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &pfad);
  // The buffer has to be freed even when the call fails, so ownership is taken before hr is
  // tested.
  CoTaskSpeicher<wchar_t> frei(pfad);
  if (FAILED(hr)) return std::unexpected(systemfehler(static_cast<int>(HRESULT_CODE(hr))));
  return fs::path(pfad);
}

}  // namespace

std::expected<fs::path, std::string> roaming_ordner(std::string_view kennung) {
  auto ordner = bekannter_ordner(FOLDERID_RoamingAppData);
  if (ordner) *ordner /= pfad_aus_text(kennung);
  return ordner;
}

std::expected<fs::path, std::string> lokaler_ordner(std::string_view kennung) {
  auto ordner = bekannter_ordner(FOLDERID_LocalAppData);
  if (ordner) *ordner /= pfad_aus_text(kennung);
  return ordner;
}

std::expected<fs::path, std::string> download_ordner() {
  return bekannter_ordner(FOLDERID_Downloads);
}

}  // namespace orvel::host::win
