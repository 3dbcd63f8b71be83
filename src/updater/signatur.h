// Verifying a release against the maker's minisign public key.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace orvel::updater {

// `pubkey` and `signatur` as they stand in the settings and the manifest:
// the Base64 of a whole minisign public-key file and of a whole signature
// file. `version` is the version the manifest announced; a `version:` part in
// the trusted comment must name the same one.
std::expected<void, std::string> signatur_pruefen(std::string_view pubkey,
                                                  std::string_view signatur,
                                                  std::span<const std::byte> daten,
                                                  std::string_view version);

}  // namespace orvel::updater
