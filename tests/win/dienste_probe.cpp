// Drives the Windows services from the outside, for the tests under wine:
//   instanz <kennung> [args…]  the single-instance guard as the shell uses it;
//                              the first start prints BEREIT and then each
//                              hand-over as a JSON line, until "ende" arrives.
//   update [args…]             the shell's update installation with the
//                              build's configuration; prints each status the
//                              page would show and, if it returns, the error.
//                              ORVEL_PROBE_ENDPOINT replaces the endpoint.
//   pruefen                    the window's update check: the program named
//                              by ORVEL_PROBE_PROGRAMM run in its check-only
//                              mode; prints GEFUNDEN <version>, NICHTS or
//                              FEHLER <text>.
//   monitore                   the monitors as a JSON array of [x, y, w, h].
//   geometrie <ordner> <schritte…>
//                              a plain window under the geometry store of
//                              that folder; steps: bewegen X Y, innen W H,
//                              maximieren, wiederherstellen; then prints the
//                              window's state and closes it (writing the file).
//   programm <exe>             what the program file says of itself: version
//                              resource, icon, manifest, installer kind.
#include <windows.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/starten.h"
#include "host/win/einzelinstanz.h"
#include "host/win/geometrie.h"
#include "host/win/monitore.h"
#include "host/win/proxy.h"
#include "host/win/text.h"
#include "shell/update.h"
#include "shell/update_pruefung.h"

namespace {

using namespace orvel::host;

// Writes text and line end in one call straight to the handle, without C runtime buffering, so a
// test reading the pipe sees each line at once and with a plain \n.
void zeile(const std::string& text) {
  DWORD n = 0;
  const std::string mit_ende = text + "\n";
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), mit_ende.data(), static_cast<DWORD>(mit_ende.size()),
            &n, nullptr);
}

// Exit codes tell the outcomes apart: 0 after a successful hand-over or a normal end, 3 when
// another instance runs but could not be reached, 4 when listening failed. The guard lives until
// the function returns, so the first start holds its claim for the whole message loop.
int instanz(const std::string& kennung, const std::vector<std::string>& argumente) {
  win::Einzelinstanz guard(kennung);
  if (guard.laeuft_schon()) {
    wchar_t ordner[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, ordner);
    // The second start sends its own working folder along with the arguments, since the receiving
    // process has a different one and could not resolve relative paths without it.
    if (guard.uebergeben(win::schmal(ordner), argumente)) return 0;
    zeile("OHNE-FENSTER");
    return 3;
  }
  if (!guard.horchen([&](const Uebergabe& u) {
        // The line is printed before the arguments are searched, so the hand-over that carries
        // "ende" still appears in the output. PostQuitMessage addresses the calling thread, so
        // this callback has to run on the thread with the loop below for it to end.
        zeile(nlohmann::json{{"ordner", u.arbeitsordner}, {"argumente", u.argumente}}.dump());
        for (const auto& a : u.argumente)
          if (a == "ende") PostQuitMessage(0);
      })) {
    zeile("KEIN-FENSTER " + std::to_string(GetLastError()));
    return 4;
  }
  // Printed only once listening has succeeded, so a test that waits for this line can start the
  // second instance without a race.
  zeile("BEREIT");
  MSG nachricht;
  // GetMessageW returns 0 for the quit message and -1 on failure; comparing with > 0 ends the loop
  // on both.
  while (GetMessageW(&nachricht, nullptr, 0, 0) > 0) {
    TranslateMessage(&nachricht);
    DispatchMessageW(&nachricht);
  }
  return 0;
}

// The host as far as the update installation asks for it.
class UpdateApp : public App {
 public:
  explicit UpdateApp(std::vector<std::string> argumente) : argumente_(std::move(argumente)) {}
  // The three folder queries answer with an error instead of a path, so code that wanted to store
  // something there gets a failure and not a stray location.
  std::expected<std::filesystem::path, std::string> daten_ordner() const override {
    return std::unexpected(std::string("-"));
  }
  std::expected<std::filesystem::path, std::string> log_ordner() const override {
    return std::unexpected(std::string("-"));
  }
  std::expected<std::filesystem::path, std::string> download_ordner() const override {
    return std::unexpected(std::string("-"));
  }
  std::expected<void, std::string> oeffnen(std::string_view) override { return {}; }
  std::expected<void, std::string> fenster_bauen(const FensterBauplan&) override { return {}; }
  // Scripts meant for the page become output lines, which is how a test sees the statuses. The
  // window name is dropped.
  void skript_ausfuehren(std::string_view, std::string skript) override {
    zeile("SKRIPT " + skript);
  }
  // Runs the task at once on the calling thread, so it is finished when this returns. Nothing is
  // left running when the process exits, and no message loop is needed.
  std::expected<void, std::string> aufgabe_starten(std::function<void()> aufgabe) override {
    aufgabe();
    return {};
  }
  std::vector<std::string> proxies(const std::string& url) const override {
    return win::system_proxies(url);
  }
  // Names the probe's own executable. ORVEL_PROBE_PROGRAMM has no influence here; it only counts
  // for selbst_ausfuehren.
  std::filesystem::path programm_datei() const override {
    wchar_t pfad[MAX_PATH];
    GetModuleFileNameW(nullptr, pfad, MAX_PATH);
    return pfad;
  }
  std::vector<std::string> argumente() const override { return argumente_; }
  // The program this probe stands in for, as the test names it.
  std::expected<Lauf, std::string> selbst_ausfuehren(
      const std::vector<std::string>& argumente, std::chrono::milliseconds grenze) const override {
    wchar_t pfad[MAX_PATH];
    // The call returns 0 for an unset variable, and that becomes an error text which pruefen
    // prints after FEHLER.
    if (!GetEnvironmentVariableW(L"ORVEL_PROBE_PROGRAMM", pfad, MAX_PATH))
      return std::unexpected(std::string("ORVEL_PROBE_PROGRAMM nicht gesetzt"));
    return lauf_abwarten(pfad, argumente, grenze);
  }
  std::expected<void, std::string> neu_starten() override { return {}; }
  // Makes the clean-up hook visible, so a test can tell from the output whether and when it ran.
  void vor_dem_ende() const override { zeile("AUFRAEUMEN"); }

 private:
  std::vector<std::string> argumente_;
};

// The order matters: SYSTEMROOT is replaced before the settings are built and the installation
// starts, so whichever of them reads it sees the test's folder. The settings come from the shell
// itself, and only those whose variable is set are overwritten.
int update(const std::vector<std::string>& argumente) {
  // wine sets SYSTEMROOT itself; the test names the folder whose
  // System32\msiexec.exe records its command line instead.
  if (wchar_t wurzel[MAX_PATH];
      GetEnvironmentVariableW(L"ORVEL_PROBE_SYSTEMROOT", wurzel, MAX_PATH))
    _wputenv_s(L"SYSTEMROOT", wurzel);
  UpdateApp app(argumente);
  auto einstellungen = orvel::shell::update_einstellungen(app);
  if (wchar_t url[2048]; GetEnvironmentVariableW(L"ORVEL_PROBE_ENDPOINT", url, 2048))
    einstellungen.endpoints = {win::schmal(url)};
  // As a copy installed by the Windows Installer package would say.
  if (wchar_t art[16]; GetEnvironmentVariableW(L"ORVEL_PROBE_INSTALLER_ART", art, 16))
    einstellungen.installer_art = win::schmal(art);
  // Stays 0 if the callback is never called; otherwise the last call decides. The lambda holds a
  // reference to this local, so it must not be called after update has returned.
  int code = 0;
  orvel::shell::update_installieren(app, einstellungen, [&](orvel::shell::Ergebnis e) {
    zeile(e ? "ERGEBNIS " + e->text : "FEHLER " + e.error());
    code = e ? 0 : 1;
  });
  return code;
}

int pruefen() {
  const UpdateApp app({});
  const auto gefunden = orvel::shell::ausgelagert_pruefen(app);
  // The result has two levels: no value means the check failed, and a value may itself be empty
  // when there is no newer version. Finding nothing is therefore a success and also exits with 0.
  zeile(!gefunden ? "FEHLER " + gefunden.error() : *gefunden ? "GEFUNDEN " + **gefunden : "NICHTS");
  return gefunden ? 0 : 1;
}

// A window procedure is a plain function and cannot capture the store, so it is reached through
// this pointer. While it is null, messages go only to the default handling.
win::Geometrie* geometrie_jetzt = nullptr;

// The store only watches: it sees the message first, and the default procedure then handles it in
// every case.
LRESULT CALLBACK geometrie_fenster(HWND h, UINT n, WPARAM w, LPARAM l) {
  if (geometrie_jetzt) geometrie_jetzt->nachricht(h, n);
  return DefWindowProcW(h, n, w, l);
}

// Handles messages for roughly 200 ms, 20 rounds of 10 ms, instead of emptying the queue once,
// because size and position changes can arrive some time after the call that caused them.
void abarbeiten() {
  MSG m;
  for (int runde = 0; runde < 20; ++runde) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);
  }
}

int geometrie(const std::string& ordner, const std::vector<std::string>& schritte) {
  win::Geometrie g(win::breit(ordner));
  // Set before the window is created, because CreateWindowExW already sends messages to the
  // procedure before it returns.
  geometrie_jetzt = &g;
  WNDCLASSEXW klasse{};
  klasse.cbSize = sizeof klasse;
  klasse.lpfnWndProc = geometrie_fenster;
  klasse.hInstance = GetModuleHandleW(nullptr);
  klasse.lpszClassName = L"OrvelGeometrieProbe";
  RegisterClassExW(&klasse);
  // Created without WS_VISIBLE, so the window starts hidden, and "sichtbar" in the report shows
  // whether something displayed it later.
  HWND h = CreateWindowExW(0, klasse.lpszClassName, L"Orvel Dashboard", WS_OVERLAPPEDWINDOW,
                           CW_USEDEFAULT, CW_USEDEFAULT, 1280, 800, nullptr, nullptr,
                           klasse.hInstance, nullptr);
  if (!h) return 4;
  // The stored geometry is applied and settled before the first step, so the steps act on the
  // restored window rather than on the default one.
  g.anwenden(h, "main");
  abarbeiten();
  for (size_t i = 0; i < schritte.size(); ++i) {
    // Both numbers must be present, otherwise the word is skipped. For bewegen 40 60 maximieren, i
    // goes from 0 to 2 and the loop's own increment leads to maximieren at 3.
    if (schritte[i] == "bewegen" && i + 2 < schritte.size()) {
      SetWindowPos(h, nullptr, std::stoi(schritte[i + 1]), std::stoi(schritte[i + 2]), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
      i += 2;
    } else if (schritte[i] == "innen" && i + 2 < schritte.size()) {
      // The numbers give the client area, but SetWindowPos wants the outer size.
      // AdjustWindowRectEx moves the edges outwards, so left and top turn negative and the size is
      // the difference: with 8-pixel side borders, 800 becomes 808 - (-8) = 816.
      RECT r{0, 0, std::stoi(schritte[i + 1]), std::stoi(schritte[i + 2])};
      AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
      SetWindowPos(h, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
      i += 2;
    } else if (schritte[i] == "maximieren") {
      ShowWindow(h, SW_MAXIMIZE);
    } else if (schritte[i] == "wiederherstellen") {
      ShowWindow(h, SW_RESTORE);
    }
    abarbeiten();
  }
  // Position comes from the outer frame and size from the client area, matching what bewegen and
  // innen set. A client rectangle starts at 0,0, so its right and bottom are the width and height.
  RECT aussen, innen;
  GetWindowRect(h, &aussen);
  GetClientRect(h, &innen);
  zeile(nlohmann::json{{"maximiert", static_cast<bool>(IsZoomed(h))},
                       {"sichtbar", static_cast<bool>(IsWindowVisible(h))},
                       {"x", aussen.left},
                       {"y", aussen.top},
                       {"breite", innen.right},
                       {"hoehe", innen.bottom}}
            .dump());
  // Saving needs the live window, so it comes before DestroyWindow. The pointer is cleared in
  // between, so that messages sent during destruction no longer reach the store.
  g.sichern(h);
  geometrie_jetzt = nullptr;
  DestroyWindow(h);
  return 0;
}

int monitore() {
  nlohmann::json alle = nlohmann::json::array();
  // The four numbers in braces become one JSON array per monitor. On Windows x and y can be
  // negative for a screen left of or above the primary one.
  for (const auto& m : win::monitore()) alle.push_back({m.x, m.y, m.breite, m.hoehe});
  zeile(alle.dump());
  return 0;
}

// Looks only in the 040904b0 block; a value stored under another language block counts as missing
// and gives an empty string.
std::string versionswert(const std::vector<std::byte>& info, const wchar_t* name) {
  wchar_t* wert = nullptr;
  UINT laenge = 0;
  const std::wstring pfad = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  if (!VerQueryValueW(info.data(), pfad.c_str(), reinterpret_cast<void**>(&wert), &laenge) || !wert)
    return "";
  // The length includes the terminating null, so one is taken off. The check for 0 keeps the
  // unsigned subtraction from wrapping to a huge length. The pointer leads into info, so the text
  // is converted before that buffer goes away.
  return win::schmal(std::wstring_view(wert, laenge ? laenge - 1 : 0));
}

int programm(const std::string& datei) {
  const std::wstring pfad = win::breit(datei);
  nlohmann::json aus;
  DWORD griff = 0;
  // The size is 0 when the file has no version resource. The buffer is then empty, the block below
  // is skipped, and the JSON lacks those keys altogether, whereas a single missing string still
  // appears as "".
  std::vector<std::byte> info(GetFileVersionInfoSizeW(pfad.c_str(), &griff));
  if (!info.empty() &&
      GetFileVersionInfoW(pfad.c_str(), 0, static_cast<DWORD>(info.size()), info.data())) {
    // fest points into info and is not freed. Each 32-bit half holds two parts of the version:
    // 0x00010002 gives 1 and 2.
    VS_FIXEDFILEINFO* fest = nullptr;
    UINT laenge = 0;
    if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fest), &laenge) && fest)
      aus["version"] = {HIWORD(fest->dwFileVersionMS), LOWORD(fest->dwFileVersionMS),
                        HIWORD(fest->dwFileVersionLS), LOWORD(fest->dwFileVersionLS)};
    for (const wchar_t* name : {L"ProductName", L"FileDescription", L"FileVersion",
                                L"ProductVersion", L"InternalName", L"OriginalFilename"})
      aus[win::schmal(name)] = versionswert(info, name);
  }
  // Loaded as data only, so no code of the examined program runs. A failed load gives null, which
  // is why each lookup below tests modul first.
  const HMODULE modul = LoadLibraryExW(pfad.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  aus["icon"] = modul && FindResourceW(modul, MAKEINTRESOURCEW(32512), MAKEINTRESOURCEW(14));
  // Resource data has no terminating null, so the size is passed explicitly. The bytes belong to
  // the module and are copied into the string while it is still loaded.
  if (const HRSRC r =
          modul ? FindResourceW(modul, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr)
    aus["manifest"] = std::string(static_cast<const char*>(LockResource(LoadResource(modul, r))),
                                  SizeofResource(modul, r));
  if (const HRSRC r =
          modul ? FindResourceW(modul, L"INSTALLER_ART", MAKEINTRESOURCEW(10)) : nullptr)
    aus["installer_art"] = std::string(
        static_cast<const char*>(LockResource(LoadResource(modul, r))), SizeofResource(modul, r));
  // Takes no file, so unlike the other entries this one does not describe datei.
  aus["eigene_installer_art"] = installer_art().value_or("");
  if (modul) FreeLibrary(modul);
  zeile(aus.dump());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(win::schmal(argv[i]));
  if (args.size() >= 3 && args[1] == "instanz") {
    // The program name stays in front and the mode word and identifier are dropped, so the list
    // looks like an ordinary argument vector: probe instanz k a b becomes probe, a, b.
    std::vector<std::string> argumente{args[0]};
    argumente.insert(argumente.end(), args.begin() + 3, args.end());
    return instanz(args[2], argumente);
  }
  if (args.size() >= 2 && args[1] == "update") {
    std::vector<std::string> argumente{args[0]};
    argumente.insert(argumente.end(), args.begin() + 2, args.end());
    return update(argumente);
  }
  // Modes without parameters require the exact count, so a stray extra argument ends in the
  // message below with code 2 instead of being ignored.
  if (args.size() == 2 && args[1] == "pruefen") return pruefen();
  if (args.size() == 2 && args[1] == "monitore") return monitore();
  if (args.size() >= 3 && args[1] == "geometrie")
    return geometrie(args[2], std::vector<std::string>(args.begin() + 3, args.end()));
  if (args.size() == 3 && args[1] == "programm") return programm(args[2]);
  zeile("unbekannter Aufruf");
  return 2;
}
