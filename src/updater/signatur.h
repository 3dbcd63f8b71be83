// Verifying a release against the maker's minisign public key.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <functional>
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

// BLAKE2b-512 over data that arrives in pieces: what a prehashed signature
// covers.
class Blake2b {
 public:
  Blake2b();
  void dazu(std::string_view stueck);
  std::array<unsigned char, 64> fertig();

 private:
  alignas(64) unsigned char zustand_[384];
};

// A file hashed while it was written: a prehashed signature is checked
// against `blake2b`; the legacy form needs the whole file, which `ganz` gives.
struct GehashteDatei {
  std::array<unsigned char, 64> blake2b;
  std::function<std::expected<std::span<const std::byte>, std::string>()> ganz;
};
std::expected<void, std::string> signatur_pruefen(std::string_view pubkey,
                                                  std::string_view signatur,
                                                  const GehashteDatei& datei,
                                                  std::string_view version);

}  // namespace orvel::updater
