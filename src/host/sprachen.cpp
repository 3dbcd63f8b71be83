/*
 * Turns locale names into a duplicate-free list of dictionary names, keeping the caller's order
 * and adding two fixed defaults last. So "de_AT.UTF-8" and "de" give de_AT, de_DE, en_US.
 */
#include "host/sprachen.h"

#include <algorithm>
#include <cctype>

namespace orvel::host {

namespace {

// "de_DE" from "de_DE.UTF-8@euro"; empty for "C", "POSIX" and bare "de".
std::string sprache_land(std::string_view name) {
  // Without a dot or "@" the search yields npos, and substr keeps the whole name.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.size() != 5 || name[2] != '_') return {};
  const auto klein = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
  const auto gross = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
  if (!klein(name[0]) || !klein(name[1]) || !gross(name[3]) || !gross(name[4])) return {};
  return std::string(name);
}

}  // namespace

std::vector<std::string> rechtschreib_sprachen(const std::vector<std::string_view>& locale_namen) {
  std::vector<std::string> sprachen;
  const auto dazu = [&](std::string s) {
    // The first occurrence wins, so a default the user already has keeps its earlier place.
    if (!s.empty() && std::find(sprachen.begin(), sprachen.end(), s) == sprachen.end())
      sprachen.push_back(std::move(s));
  };
  for (std::string_view name : locale_namen) dazu(sprache_land(name));
  dazu("de_DE");
  dazu("en_US");
  return sprachen;
}

}  // namespace orvel::host
