// The remembered company (firma.json) and the change request (wechsel) in the
// per-user data folder.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/app.h"

namespace orvel::shell {

// The path of `name` in the data folder, which is created when missing.
std::expected<std::filesystem::path, std::string> datei_pfad(const host::App& app,
                                                             std::string_view name);

// firma.json as written: three lines, LF, no final LF.
std::string firma_json(std::string_view url);
// The `url` of a usable firma.json text, whatever URL it is.
std::optional<std::string> firma_url_aus(std::string_view text);

// The stored URL if the file is usable and the window may load it.
std::optional<std::string> firma_lesen(const host::App& app);
std::expected<void, std::string> firma_speichern(const host::App& app, std::string_view url);

// Failures are dropped: without the marker the restart simply goes back to
// the remembered dashboard.
void wechsel_anfordern(const host::App& app);
// True once after each request.
bool wechsel_einloesen(const host::App& app);
// Whether a request is pending, leaving it so.
bool wechsel_angefordert(const host::App& app);

}  // namespace orvel::shell
