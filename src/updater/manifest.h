// The release manifest the release server answers with.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "updater/semver.h"

namespace orvel::updater {

struct Eintrag {
  std::string url;
  std::string signatur;
};

struct Manifest {
  Version version;
  std::string version_text;  // canonical, without leading "v"
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  // Either per-platform entries, or one entry for every platform.
  std::map<std::string, Eintrag, std::less<>> platforms;
  std::optional<Eintrag> fuer_alle;
};

// The manifest in a JSON text, or the text of what is wrong with it.
std::expected<Manifest, std::string> manifest_lesen(std::string_view json_text);

// An RFC 3339 date-time, or the reason it is not one.
std::expected<void, std::string> rfc3339_pruefen(std::string_view text);

}  // namespace orvel::updater
