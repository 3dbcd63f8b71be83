// The shell's side of self-updating: when to check, what to keep, what to
// tell the page, and the installation behind "Jetzt installieren".
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/app.h"
#include "shell/befehle.h"
#include "shell/zustand.h"
#include "updater/updater.h"

namespace orvel::shell {

inline constexpr std::chrono::seconds update_pause{21'600};

// The routes to a server, as `host::App::proxies` gives them.
using Wege = std::function<std::vector<std::string>(const std::string& url)>;

// The updater settings of this build as far as a check needs them, for the
// program at `programm`, reaching the server by `wege`: what a process
// without a window has.
updater::Einstellungen pruef_einstellungen(Wege wege, std::filesystem::path programm);

// The updater settings of this build, for this process.
updater::Einstellungen update_einstellungen(const host::App& app);

// One check, in a process of its own: a found version is stored in Zustand,
// then announced.
std::optional<std::string> update_pruefen(host::App& app, Zustand& zustand);

// The first check leaves the start to the page: its name lookup, TLS
// handshake and the server's answer would otherwise compete with the
// dashboard's on the way to its first screen. It runs a moment after the
// first page beyond the start page has finished loading, or when none has
// after a while (the form waits for the user, the dashboard may be offline).
inline constexpr std::chrono::seconds erste_pruefung_spaetestens{10};
inline constexpr std::chrono::seconds erste_pruefung_nach_der_seite{3};

// The first check as above, then one `pause` after each check has ended,
// forever.
[[noreturn]] void update_schleife(host::App& app, Zustand& zustand,
                                  std::chrono::seconds pause = update_pause);

// Ctrl+Shift+U: a check, and a side message when it finds nothing.
void manuelle_pruefung(host::App& app, Zustand& zustand);

// Shows a status text in the update bar.
void update_status(host::App& app, std::string_view text);

// "Lädt … N %" for the bytes so far; none without a usable announced length.
std::optional<std::string> fortschritt(std::uint64_t empfangen,
                                       std::optional<std::uint64_t> gesamt);

// The installation task: answers only with a rejection; after success it
// shows the last status and restarts.
void update_installieren(host::App& app, const updater::Einstellungen& einstellungen,
                         const Antwort& antwort);

}  // namespace orvel::shell
