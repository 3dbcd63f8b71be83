// The update check in a process of its own. The program, started once more
// with `nur_pruefen_argument`, checks and answers on its standard output;
// the HTTPS and TLS libraries and what a check allocates leave with it, so
// the window's process, which checks every six hours for as long as it is
// open, never carries them.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "host/app.h"
#include "host/lauf.h"
#include "updater/updater.h"

namespace orvel::shell {

inline constexpr std::string_view nur_pruefen_argument = "--nur-update-pruefen";

// Far more than a check takes: each of its requests gives up after half a
// minute without progress, and a manifest is small. A process that is still
// at it after this is stuck.
inline constexpr std::chrono::minutes pruefung_hoechstens{5};

// The newer version found, none, or the error text.
using Gefunden = std::expected<std::optional<std::string>, std::string>;

// One check in this process.
Gefunden hier_pruefen(const updater::Einstellungen& einstellungen);

// The check process's whole work: the version found (or nothing) on standard
// output and 0, or the error text there and 1. Gives the exit code.
int nur_pruefen(const updater::Einstellungen& einstellungen);

// What the check process's end says.
Gefunden pruefung_deuten(const std::expected<host::Lauf, std::string>& lauf);

// One check in a fresh process of this program.
Gefunden ausgelagert_pruefen(const host::App& app);

}  // namespace orvel::shell
