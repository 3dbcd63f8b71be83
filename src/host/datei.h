// File operations with the error texts the user sees.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvel::host {

// "Permission denied (os error 13)": the system's text and its number.
std::string systemfehler(int fehlernummer);

// Replaces the file's whole content so that a crash at any moment leaves
// either the old or the new content: a sibling file is written (fresh name,
// exclusive create, `modus`), flushed and renamed over the target.
std::expected<void, std::string> atomar_schreiben(const std::filesystem::path& ziel,
                                                  std::string_view inhalt, unsigned modus = 0600);

// The whole file; the error is the system's text.
std::expected<std::string, std::string> ganz_lesen(const std::filesystem::path& pfad);

}  // namespace orvel::host
