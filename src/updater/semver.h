// Semantic Versioning 2.0.0: a strict reader and the order the updater uses.
#pragma once

#include <compare>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::updater {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> vor;  // pre-release identifiers
  std::string bau;               // build metadata, without "+"

  std::string text() const;
};

// Strict: no leading zeros, no "v", no blanks. The error names what is wrong.
std::expected<Version, std::string> version_lesen(std::string_view text);

// Removes any leading letters "v".
std::string_view ohne_v(std::string_view text);

// Major, minor, patch, then pre-release by the standard's precedence, then
// build metadata: none orders before some, two texts compare byte-wise.
std::strong_ordering vergleichen(const Version& a, const Version& b);

}  // namespace orvel::updater
