// Handing a file to the system to start, and ending this process for it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::host {

// A fresh folder in the temporary area that only this user can write,
// named `name` plus a suffix nobody could guess ahead.
std::expected<std::filesystem::path, std::string> privater_temp_ordner(std::string_view name);

// Starts `programm` (a path or a bare name the system looks up) with the
// command line `parameter` through the system's shell-execute service, verb
// "open", window shown normally. Does not wait for it.
std::expected<void, std::string> ausfuehren(std::string_view programm, std::string_view parameter);

// The text for a failure code of the shell-execute service (a value of 32 or
// less): its own words for the codes it defines, the system's message for
// the error numbers it passes on.
std::string ausfuehr_fehler(std::intptr_t code);

// The kind of installer that put this copy in place, as the packaging step
// recorded it in the program file ("nsis", "msi", "deb"); none when nothing is
// recorded.
std::optional<std::string> installer_art();

// Ends the process at once with `code`, without running anyone's clean-up.
[[noreturn]] void prozess_beenden(int code);

}  // namespace orvel::host
