// What every fuzz target shares: the input as text, and a check that ends
// the run with a message when an invariant breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace orvel::fuzz {

inline std::string_view text(const std::uint8_t* daten, std::size_t groesse) {
  return {reinterpret_cast<const char*>(daten), groesse};
}

inline void muss(bool bedingung, const char* was) {
  if (bedingung) return;
  std::fprintf(stderr, "Invariante verletzt: %s\n", was);
  std::abort();
}

}  // namespace orvel::fuzz
