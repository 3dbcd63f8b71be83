// The window `main` on WebView2: a top-level Win32 window whose web view is
// created asynchronously. Every handler forwards to the shell's callbacks or
// to the platform-free helpers; the decisions are made there.
#pragma once

#include <windows.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "host/app.h"
#include "host/aufruf.h"

namespace orvel::host::win {

// Posted to the window: runs the heap-allocated script (std::string*).
inline constexpr UINT skript_nachricht = WM_APP + 1;
// Posted to the window: a heap-allocated answer text (std::string*) for the page.
inline constexpr UINT antwort_nachricht = WM_APP + 2;
// Posted to the window: run the newest waiting status script.
inline constexpr UINT status_nachricht = WM_APP + 3;
// Posted to the window: act on an engine failure (wParam: a Massnahme).
inline constexpr UINT ausfall_nachricht = WM_APP + 4;
// Sent to the window before the process ends for an installer; answers the
// engine's browser process id, 0 when none is known.
inline constexpr UINT ende_nachricht = WM_APP + 5;
// Posted to the window: act on a fullscreen key (wParam: a VollbildTat).
inline constexpr UINT vollbild_nachricht = WM_APP + 6;

class Fenster {
 public:
  // Builds the window and starts creating the web view. The error is the
  // description for the fatal start message; a web view that fails later
  // ends the message loop with exit code 101 after the same message.
  static std::expected<std::unique_ptr<Fenster>, std::string> bauen(
      App& app, const FensterBauplan& plan, Befehlsempfaenger befehle,
      const std::filesystem::path& loader, const std::filesystem::path& daten_ordner,
      const std::filesystem::path& roaming_ordner);
  ~Fenster();

  // From any thread; never awaited.
  void skript_ausfuehren(std::string skript);
  // From any thread: one still waiting is replaced by the newer one.
  void status_ausfuehren(std::string skript);
  HWND hwnd() const;
  // A second start's hand-over: out of the taskbar and into the focus.
  void nach_vorn();
  // From a worker, before the process ends for an installer: the geometry is
  // written, the web view closed and its browser process given a moment to
  // end, so the new version finds its data folder free.
  void vor_dem_ende() const;

  struct Innen;

 private:
  explicit Fenster(std::unique_ptr<Innen> innen);
  std::unique_ptr<Innen> innen_;
};

// "Orvel Dashboard konnte nicht starten: " + text on standard error.
void start_fehler_melden(std::string_view text);

}  // namespace orvel::host::win
