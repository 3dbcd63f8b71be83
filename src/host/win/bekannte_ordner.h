// The user's known folders on Windows.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvel::host::win {

// FOLDERID_RoamingAppData\<kennung>
std::expected<std::filesystem::path, std::string> roaming_ordner(std::string_view kennung);
// FOLDERID_LocalAppData\<kennung>
std::expected<std::filesystem::path, std::string> lokaler_ordner(std::string_view kennung);
// FOLDERID_Downloads
std::expected<std::filesystem::path, std::string> download_ordner();

}  // namespace orvel::host::win
