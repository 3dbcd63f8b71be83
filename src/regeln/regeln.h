// The shell's pure rules: what a typed company address means, what the window
// may load, what may leave the shell, and where a download lands.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvel::regeln {

// The dashboard URL for what the user typed, or the German message that says
// why it is not one.
std::expected<std::string, std::string> firmen_url(std::string_view eingabe);

// May the main window load this address itself?
bool bleibt_in_app(std::string_view url);

// May this address be handed to the user's default program?
bool darf_nach_aussen(std::string_view url);

// A free destination in `ordner` for the name the engine proposed. Looks at
// the file system only to test whether names are taken.
std::filesystem::path download_ziel(const std::filesystem::path& ordner,
                                    const std::filesystem::path& vorschlag);

}  // namespace orvel::regeln
