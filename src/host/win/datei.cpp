/*
 * Win32 side of the file helpers: error texts, whole-file reads, appends, folder creation and
 * replacing a file by way of a temporary one. A Neudatei is created next to its target, filled
 * with schreiben(), optionally viewed through abbilden(), and put in place by ersetzen(). One
 * exclusive handle stays open through all of this, so the temporary can be neither renamed nor
 * deleted by others. If ersetzen() does not get as far as the rename, the destructor deletes the
 * temporary and the target stays as it was.
 */
#include <windows.h>

#include <random>
#include <vector>

#include "host/datei.h"
#include "host/datei_system.h"
#include "host/win/griff.h"
#include "host/win/text.h"

namespace orvel::host {

namespace fs = std::filesystem;

std::string systemfehler(int code) {
  wchar_t* puffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&puffer), 0, nullptr);
  // A code the system has no text for yields n = 0 and the fallback wording, so the result is
  // never blank.
  std::wstring text = n ? std::wstring(puffer, n) : L"Unknown error " + std::to_wstring(code);
  if (puffer) LocalFree(puffer);
  // System messages end in a line break, which would split the text from the code appended below.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return win::schmal(text) + " (os error " + std::to_string(code) + ")";
}

namespace {

// Must run straight after the failing call, since a later API call may overwrite the thread's last
// error.
std::string letzter_fehler() { return systemfehler(static_cast<int>(GetLastError())); }

HANDLE handle_von(std::intptr_t griff) { return reinterpret_cast<HANDLE>(griff); }

// Holds what is a file on disk: not a directory, a device or a pipe.
bool ist_datei(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Only marks the file: it disappears once its last handle closes. The handle needs DELETE access.
bool loeschen_markieren(HANDLE h) {
  FILE_DISPOSITION_INFO weg{TRUE};
  return SetFileInformationByHandle(h, FileDispositionInfo, &weg, sizeof weg);
}

std::wstring zufalls_endung() {
  static constexpr wchar_t zeichen[] =
      L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device zufall;
  std::wstring aus;
  // The array size counts the terminating null: 63 - 1 = 62, so the index runs from 0 to 61.
  for (int i = 0; i < 6; ++i) aus += zeichen[zufall() % (std::size(zeichen) - 1)];
  return aus;
}

}  // namespace

void rest_entfernen_wenn_frei(const fs::path& rest) {
  // A living writer's handle shares no delete access, so this open fails
  // while it lives; a dead writer's handles are gone with it.
  win::Griff h = win::griff(CreateFileW(rest.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  // Also taken when the leftover is already gone; either way there is nothing to do.
  if (!h) return;
  BY_HANDLE_FILE_INFORMATION info;
  // The open did not follow links, so these attributes belong to the entry itself. Folders and
  // links are left alone.
  if (!GetFileInformationByHandle(h.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return;
  loeschen_markieren(h.get());
}

std::expected<Neudatei, std::string> Neudatei::anlegen(const fs::path& ziel, unsigned) {
  reste_entfernen(ziel);
  for (int versuch = 0; versuch < 100; ++versuch) {
    fs::path pfad = ziel.parent_path() / neudatei_vorsilbe(ziel);
    pfad += zufalls_endung();
    // Readers may look; nobody else may delete or rename it while we hold it.
    HANDLE h = CreateFileW(pfad.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
      return Neudatei(ziel, std::move(pfad), reinterpret_cast<std::intptr_t>(h));
    // CREATE_NEW never opens an existing file. A name already taken costs one of the 100 attempts;
    // other errors, such as a missing folder, would only repeat and are returned at once.
    if (GetLastError() != ERROR_FILE_EXISTS) return std::unexpected(letzter_fehler());
  }
  return std::unexpected(systemfehler(ERROR_FILE_EXISTS));
}

Neudatei::~Neudatei() {
  abbild_freigeben();
  if (griff_ == -1) return;
  // A path still set means ersetzen() did not rename the file. The mark has to come before the
  // close, which carries out the deletion.
  if (!pfad_.empty()) loeschen_markieren(handle_von(griff_));
  CloseHandle(handle_von(griff_));
}

void Neudatei::abbild_freigeben() {
  if (abbild_) UnmapViewOfFile(abbild_);
  abbild_ = nullptr;
}

std::expected<void, std::string> Neudatei::schreiben(std::string_view daten) {
  while (!daten.empty()) {
    // WriteFile counts in 32 bits, so larger data goes out in pieces of at most 1 GiB: 2.5 GiB
    // takes at least three passes. Each pass advances by what was really written.
    const DWORD stueck = static_cast<DWORD>(std::min<size_t>(daten.size(), 1u << 30));
    DWORD geschrieben = 0;
    if (!WriteFile(handle_von(griff_), daten.data(), stueck, &geschrieben, nullptr))
      return std::unexpected(letzter_fehler());
    daten.remove_prefix(geschrieben);
  }
  return {};
}

std::expected<std::span<const std::byte>, std::string> Neudatei::abbilden() {
  // There is one view at a time: a span from an earlier call becomes invalid here, as it does in
  // ersetzen() and the destructor.
  abbild_freigeben();
  LARGE_INTEGER groesse;
  if (!GetFileSizeEx(handle_von(griff_), &groesse)) return std::unexpected(letzter_fehler());
  // An empty file cannot be mapped.
  if (groesse.QuadPart == 0) return std::span<const std::byte>();
  win::Griff abbildung =
      win::griff(CreateFileMappingW(handle_von(griff_), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!abbildung) return std::unexpected(letzter_fehler());
  // The view keeps the mapping object alive, so its handle may close on return. Only
  // abbild_freigeben() ends the view.
  void* p = MapViewOfFile(abbildung.get(), FILE_MAP_READ, 0, 0, 0);
  if (!p) return std::unexpected(letzter_fehler());
  abbild_ = p;
  abbild_laenge_ = static_cast<size_t>(groesse.QuadPart);
  return std::span(static_cast<const std::byte*>(p), abbild_laenge_);
}

std::expected<void, std::string> Neudatei::ersetzen() {
  abbild_freigeben();
  const HANDLE h = handle_von(griff_);
  if (!FlushFileBuffers(h)) return std::unexpected(letzter_fehler());
  // Renamed through its own handle, while no one else can touch it: the
  // same atomic replace MoveFileExW does, without a moment in which the
  // file is closed and free for a sweeper.
  const std::wstring ziel = fs::absolute(ziel_).native();
  // The structure ends in a variable-length name, so the buffer is sized for both. FileNameLength
  // is in bytes without a terminator: 20 characters give 40.
  std::vector<std::byte> puffer(sizeof(FILE_RENAME_INFO) + ziel.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(puffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(ziel.size() * sizeof(wchar_t));
  std::copy(ziel.begin(), ziel.end(), info->FileName);
  if (!SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(puffer.size())))
    return std::unexpected(letzter_fehler());
  // From here the handle refers to the finished target. Clearing both members keeps the destructor
  // from deleting it or closing the handle twice.
  pfad_.clear();
  griff_ = -1;
  if (!CloseHandle(h)) return std::unexpected(letzter_fehler());
  return {};
}

std::expected<std::string, std::string> ganz_lesen(const fs::path& pfad, std::uint64_t hoechstens) {
  win::Griff h = win::griff(CreateFileW(pfad.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return std::unexpected(letzter_fehler());
  if (!ist_datei(h.get())) return std::unexpected(std::string("not a regular file"));
  std::string inhalt;
  char puffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), puffer, sizeof puffer, &n, nullptr))
      return std::unexpected(letzter_fehler());
    if (n == 0) break;
    // The content never exceeds the limit, so the subtraction cannot wrap. With a limit of 100000
    // and 65536 bytes read, 34464 more are accepted and 34465 are refused; a file of exactly the
    // limit passes.
    if (n > hoechstens - inhalt.size())
      return std::unexpected("larger than " + std::to_string(hoechstens) + " bytes");
    inhalt.append(puffer, n);
  }
  return inhalt;
}

std::expected<void, std::string> anhaengen(const fs::path& pfad, std::string_view text) {
  // With append access alone, each write lands at the current end of the file, even while others
  // write to it. A missing file is created, a missing folder is not.
  win::Griff h = win::griff(CreateFileW(pfad.c_str(), FILE_APPEND_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return std::unexpected(letzter_fehler());
  if (!ist_datei(h.get())) return std::unexpected(std::string("not a regular file"));
  DWORD geschrieben = 0;
  if (!WriteFile(h.get(), text.data(), static_cast<DWORD>(text.size()), &geschrieben, nullptr))
    return std::unexpected(letzter_fehler());
  return {};
}

std::expected<void, std::string> ordner_anlegen(const fs::path& pfad) {
  if (CreateDirectoryW(pfad.c_str(), nullptr)) return {};
  DWORD fehler = GetLastError();
  // An existing folder counts as success, while a file of the same name is reported as an error.
  if (fehler == ERROR_ALREADY_EXISTS) {
    const DWORD art = GetFileAttributesW(pfad.c_str());
    if (art != INVALID_FILE_ATTRIBUTES && (art & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return std::unexpected(systemfehler(static_cast<int>(fehler)));
  }
  // Creates missing parents from the top down: for a\b\c with only a present, the recursion makes
  // a\b and then c is tried again. A root is its own parent, which ends the recursion.
  if (fehler == ERROR_PATH_NOT_FOUND && pfad.has_parent_path() && pfad.parent_path() != pfad) {
    if (auto ok = ordner_anlegen(pfad.parent_path()); !ok) return ok;
    if (CreateDirectoryW(pfad.c_str(), nullptr)) return {};
    fehler = GetLastError();
    if (fehler == ERROR_ALREADY_EXISTS) return {};
  }
  return std::unexpected(systemfehler(static_cast<int>(fehler)));
}

// Windows files carry no executable mode bit, so the path is ignored.
bool code_ausfuehrbar(const fs::path&) { return true; }

}  // namespace orvel::host
