// What the shell's code needs of the web-view host, from any thread. The GTK
// backend implements it for the real window; tests implement it over
// temporary folders.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/lauf.h"

namespace orvel::host {

#ifdef _WIN32
inline constexpr std::string_view plattform_wort = "windows";
#else
inline constexpr std::string_view plattform_wort = "linux";
#endif

// The architecture this program was built for, in the updater's words.
#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view bau_arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr std::string_view bau_arch = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
inline constexpr std::string_view bau_arch = "x86";
#elif defined(__arm__) || defined(_M_ARM)
inline constexpr std::string_view bau_arch = "arm";
#else
#error "an architecture the updater knows no releases for"
#endif

// How the shell wants its window built.
struct FensterBauplan {
  std::string label;
  std::string inhalt;  // the URL it opens on
  std::string titel;
  int breite = 0, hoehe = 0;          // inner size, logical pixels
  int min_breite = 0, min_hoehe = 0;  // smallest inner size
  std::string init_skript;            // runs first in every top-level document
  // An https address the start page will most likely reach first: the host
  // may resolve it and open a connection while the page loads. Empty: none.
  std::string vorverbinden;

  // Asked before the window's own page changes: true lets it happen.
  std::function<bool(std::string_view url)> navigation;
  // The same rule without side effects, for what the host must judge on its
  // own (which responses to stop, which new-window requests to keep).
  std::function<bool(std::string_view url)> darf_zeigen;
  // The window's page began (fertig false) or finished loading.
  std::function<void(std::string_view url, bool fertig)> seite;
  // Where a download goes, given the name the engine proposes.
  std::function<std::filesystem::path(const std::filesystem::path& vorschlag)> download_ziel;
  // A download ended; the path of the saved file when known.
  std::function<void(const std::optional<std::filesystem::path>& pfad, bool ok)> download_fertig;
};

class App {
 public:
  virtual ~App() = default;

  // Per-user roaming data folder (firma.json, wechsel, window state).
  virtual std::expected<std::filesystem::path, std::string> daten_ordner() const = 0;
  // Folder of the activity log.
  virtual std::expected<std::filesystem::path, std::string> log_ordner() const = 0;
  // The user's Download folder.
  virtual std::expected<std::filesystem::path, std::string> download_ordner() const = 0;

  // Opens the URL with the user's default program for its scheme; the error
  // is the platform's text.
  virtual std::expected<void, std::string> oeffnen(std::string_view url) = 0;

  // Builds a window; the error is the host's description.
  virtual std::expected<void, std::string> fenster_bauen(const FensterBauplan& plan) = 0;

  // Evaluates `skript` in the current page of the window `label`, from any
  // thread; never awaited, failures dropped, nothing when there is no such
  // window.
  virtual void skript_ausfuehren(std::string_view label, std::string skript) = 0;
  // The same for a script of which only the newest counts (a progress
  // text): one that still waits for the UI thread is replaced by it, so they
  // never queue up there however fast they come.
  virtual void status_ausfuehren(std::string_view label, std::string skript) {
    skript_ausfuehren(label, std::move(skript));
  }

  // Runs `aufgabe` on a worker thread of its own, detached, below the
  // window's CPU priority; it may use this handle for as long as the process
  // lives. The error is the system's text when no thread could be started.
  virtual std::expected<void, std::string> aufgabe_starten(std::function<void()> aufgabe) = 0;

  // The program file and the arguments the process was started with
  // (program path first).
  virtual std::filesystem::path programm_datei() const = 0;
  virtual std::vector<std::string> argumente() const = 0;

  // Starts the same program file again with the same arguments and ends this
  // process. Returns only when the program file could not be started (its
  // error text), or where a test stands in for the host (success).
  virtual std::expected<void, std::string> neu_starten() = 0;

  // Runs this very program once more, with `argumente` after its path, and
  // waits for its end, at most `grenze`, as `lauf_abwarten` does: for work
  // whose libraries and memory the window's process should not carry.
  virtual std::expected<Lauf, std::string> selbst_ausfuehren(
      const std::vector<std::string>& argumente, std::chrono::milliseconds grenze) const = 0;

  // The routes the user's system settings give for a request to `url`, for
  // the updater, from any thread: proxy URLs in libcurl's form, "" for a
  // direct connection, in the order to try them. Empty: nothing beyond the
  // environment's *_proxy variables, which libcurl reads itself.
  virtual std::vector<std::string> proxies(const std::string& url) const {
    (void)url;
    return {};
  }

  // What must happen before the process ends for an installer, from any
  // thread: the next start, which the installer makes, must find no running
  // shell to hand over to.
  virtual void vor_dem_ende() const {}
};

}  // namespace orvel::host
