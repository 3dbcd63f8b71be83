// The second start's hand-over: what a second start tells the running shell.
// The same payload travels in a Windows WM_COPYDATA and over our Unix socket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::host {

inline constexpr std::uint32_t uebergabe_art = 1543;      // NUL-separated
inline constexpr std::uint32_t uebergabe_art_alt = 1542;  // "|"-separated

struct Uebergabe {
  std::string arbeitsordner;
  std::vector<std::string> argumente;  // program path first
};

// The working directory, then per argument a NUL and the argument; no final
// NUL.
std::string uebergabe_kodieren(std::string_view arbeitsordner,
                               const std::vector<std::string>& argumente);

// Any other kind is ignored (nullopt). Invalid UTF-8 becomes U+FFFD.
std::optional<Uebergabe> uebergabe_lesen(std::uint32_t art, std::string_view daten);

}  // namespace orvel::host
