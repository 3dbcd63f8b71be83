// What the main window reports: navigations, page loads, downloads.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "host/app.h"
#include "shell/zustand.h"

namespace orvel::shell {

// Decides a navigation of the main window: true lets it happen. A refused web,
// mail or phone address goes to the user's default program.
bool navigation_pruefen(host::App& app, std::string_view url);

// A page of the main window started (fertig false) or finished loading. The
// first finished page beyond the start page lets the update loop begin.
void seite_geladen(host::App& app, Zustand& zustand, std::string_view url, bool fertig);

// Where a download goes: a free name in the Download folder, or the engine's
// proposal when there is no Download folder.
std::filesystem::path download_ziel_waehlen(const host::App& app,
                                            const std::filesystem::path& vorschlag);

// A download ended; `pfad` is the saved file when the host knows one.
void download_beendet(host::App& app, const std::optional<std::filesystem::path>& pfad, bool ok);

}  // namespace orvel::shell
