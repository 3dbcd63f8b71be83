// Where the shell's per-user folders lie on a freedesktop system.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvel::host {

// $XDG_CONFIG_HOME/<kennung>, else ~/.config/<kennung>.
std::expected<std::filesystem::path, std::string> roaming_ordner(std::string_view kennung);
// $XDG_DATA_HOME/<kennung>, else ~/.local/share/<kennung>.
std::expected<std::filesystem::path, std::string> lokaler_ordner(std::string_view kennung);

}  // namespace orvel::host
