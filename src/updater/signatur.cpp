/*
 * A release is accepted after a chain of checks, each of which returns its own error text. The
 * public key and the signature file are unpacked from Base64 and matched by key id, then the
 * signature over the file or its hash is verified, then a second signature over the trusted
 * comment, and last the version named in that comment. The order matters, because the comment
 * means nothing until its signature has been verified. Blake2b supplies the hash and can be fed
 * while a download is still running.
 */
#include "updater/signatur.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "updater/semver.h"

namespace orvel::updater {
namespace {

// Strict Base64 (padding required). Line breaks and blanks are skipped only
// where files may be wrapped.
std::expected<std::string, std::string> base64(std::string_view text, const char* ueberspringen,
                                               std::string_view was) {
  // Four characters give at most three bytes; the extra three leave room for a last group that the
  // division rounds away. The buffer is cut to the real length after decoding.
  std::string aus(text.size() / 4 * 3 + 3, '\0');
  size_t laenge = 0;
  const char* ende = nullptr;
  // Given an end pointer, the decoder can stop early at a foreign character and still return
  // success. Comparing ende with the end of the text is what refuses trailing garbage.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(aus.data()), aus.size(), text.data(),
                        text.size(), ueberspringen, &laenge, &ende,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      ende != text.data() + text.size())
    return std::unexpected(std::string(was));
  aus.resize(laenge);
  return aus;
}

// Splits at line feeds, drops a carriage return before each, and removes empty lines at the end
// but not in between. "a\r\nb\n" gives two lines, so a final line break does not upset the line
// counts the callers check.
std::vector<std::string> zeilen(std::string_view text) {
  std::vector<std::string> aus;
  size_t anfang = 0;
  while (anfang <= text.size()) {
    const size_t lf = text.find('\n', anfang);
    std::string zeile(
        text.substr(anfang, lf == std::string_view::npos ? std::string_view::npos : lf - anfang));
    if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
    aus.push_back(std::move(zeile));
    if (lf == std::string_view::npos) break;
    anfang = lf + 1;
  }
  while (!aus.empty() && aus.back().empty()) aus.pop_back();
  return aus;
}

struct Schluessel {
  std::array<unsigned char, 8> id;
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> oeffentlich;
};

std::expected<Schluessel, std::string> schluessel_lesen(std::string_view pubkey) {
  auto datei = base64(pubkey, " \t\r\n", "the updater public key is not a valid base64 string");
  if (!datei) return std::unexpected(datei.error());
  const auto z = zeilen(*datei);
  if (z.size() != 2 || !z[0].starts_with("untrusted comment:"))
    return std::unexpected("invalid public key: expected a minisign public key file");
  auto roh = base64(z[1], nullptr, "invalid public key: the key line is not valid base64");
  if (!roh) return std::unexpected(roh.error());
  // The key line holds 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all. The copies
  // below use fixed offsets and rely on this length check.
  if (roh->size() != 42 || roh->compare(0, 2, "Ed") != 0)
    return std::unexpected("invalid public key: unsupported key format");
  Schluessel s;
  std::memcpy(s.id.data(), roh->data() + 2, 8);
  std::memcpy(s.oeffentlich.data(), roh->data() + 10, 32);
  return s;
}

// Every tab-separated part of the trusted comment that starts "version:"
// must name the announced version.
std::expected<void, std::string> version_binden(std::string_view kommentar,
                                                std::string_view version) {
  // A comment without a version part passes. In "timestamp:1\tversion:v1.2.0" the second part is
  // compared, and it matches an announced "1.2.0".
  size_t anfang = 0;
  for (;;) {
    const size_t tab = kommentar.find('\t', anfang);
    const std::string_view teil = kommentar.substr(anfang, tab - anfang);
    if (teil.starts_with("version:")) {
      const std::string_view signiert = teil.substr(8);
      const auto a = version_lesen(ohne_v(signiert));
      const auto b = version_lesen(ohne_v(version));
      // Parsed versions are compared through their canonical text, so build metadata counts too:
      // 1.2.0+1 does not match 1.2.0. If either side is not a valid version, the raw texts must be
      // identical.
      const bool gleich = a && b ? a->text() == b->text() : signiert == version;
      if (!gleich)
        return std::unexpected("The update was signed for version " + std::string(signiert) +
                               " but the update endpoint announced version " +
                               std::string(version) +
                               ". The endpoint response may have been tampered with to force "
                               "installing a different release.");
    }
    if (tab == std::string_view::npos) return {};
    anfang = tab + 1;
  }
}

}  // namespace

Blake2b::Blake2b() {
  // The header reserves plain bytes instead of the library's state type, so it need not include
  // the library. This stops the build if the state ever outgrows them.
  static_assert(sizeof(crypto_generichash_state) <= sizeof(zustand_));
  // Failing here leaves the state unused: signatur_pruefen reports it.
  if (sodium_init() < 0) return;
  // No key is used, and the output length set here must equal the size fertig asks for, 64 bytes.
  crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(zustand_), nullptr, 0,
                          crypto_generichash_BYTES_MAX);
}

void Blake2b::dazu(std::string_view stueck) {
  crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(zustand_),
                            reinterpret_cast<const unsigned char*>(stueck.data()), stueck.size());
}

// Ends the hash: the state is used up, so neither dazu nor a second fertig may follow on the same
// object.
std::array<unsigned char, 64> Blake2b::fertig() {
  std::array<unsigned char, 64> hash{};
  crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(zustand_), hash.data(),
                           hash.size());
  return hash;
}

// For data already in memory: it is hashed in one piece and handed to the overload below. The
// lambda holds a view and no copy, so daten must stay alive during the call.
std::expected<void, std::string> signatur_pruefen(std::string_view pubkey,
                                                  std::string_view signatur,
                                                  std::span<const std::byte> daten,
                                                  std::string_view version) {
  Blake2b hash;
  hash.dazu(std::string_view(reinterpret_cast<const char*>(daten.data()), daten.size()));
  return signatur_pruefen(pubkey, signatur, GehashteDatei{hash.fertig(), [daten] { return daten; }},
                          version);
}

std::expected<void, std::string> signatur_pruefen(std::string_view pubkey,
                                                  std::string_view signatur,
                                                  const GehashteDatei& download,
                                                  std::string_view version) {
  if (sodium_init() < 0) return std::unexpected("the signature library could not be initialised");
  auto schluessel = schluessel_lesen(pubkey);
  if (!schluessel) return std::unexpected(schluessel.error());

  auto datei = base64(signatur, " \t\r\n",
                      "The `signature` could not be decoded, please check if it is a valid base64 "
                      "string.");
  if (!datei) return std::unexpected(datei.error());
  const auto z = zeilen(*datei);
  constexpr std::string_view vertraut = "trusted comment: ";
  // The four lines are an untrusted comment, the signature, the trusted comment and the global
  // signature. The indices used below depend on this count.
  if (z.size() != 4 || !z[0].starts_with("untrusted comment:") || !z[2].starts_with(vertraut))
    return std::unexpected("invalid signature: expected a minisign signature file");

  auto sig = base64(z[1], nullptr, "invalid signature: the signature line is not valid base64");
  if (!sig) return std::unexpected(sig.error());
  // 2 bytes of algorithm, 8 of key id and 64 of signature make 74.
  if (sig->size() != 74) return std::unexpected("invalid signature: unexpected length");
  const std::string_view algorithmus(sig->data(), 2);
  if (algorithmus != "Ed" && algorithmus != "ED")
    return std::unexpected("invalid signature: unsupported signature algorithm");
  // Comparing key ids first gives a clearer error for a wrong key; it proves nothing by itself,
  // since the id is plain data.
  if (std::memcmp(sig->data() + 2, schluessel->id.data(), 8) != 0)
    return std::unexpected(
        "the signature was made with a different key than the updater's public key");
  const auto* sig_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  const unsigned char* nachricht = download.blake2b.data();
  unsigned long long nachricht_laenge = download.blake2b.size();
  // "ED" signs the 64-byte hash, "Ed" the file itself, so ganz is called just for the latter. The
  // span ends with this block, but the bytes it views must stay readable until the verification
  // below.
  if (algorithmus == "Ed") {
    const auto ganz = download.ganz();
    if (!ganz) return std::unexpected(ganz.error());
    nachricht = reinterpret_cast<const unsigned char*>(ganz->data());
    nachricht_laenge = ganz->size();
  }
  if (crypto_sign_verify_detached(sig_bytes, nachricht, nachricht_laenge,
                                  schluessel->oeffentlich.data()) != 0)
    return std::unexpected("the signature does not match the downloaded file");

  const std::string_view kommentar = std::string_view(z[2]).substr(vertraut.size());
  auto global =
      base64(z[3], nullptr, "invalid signature: the global signature is not valid base64");
  if (!global) return std::unexpected(global.error());
  if (global->size() != crypto_sign_BYTES)
    return std::unexpected("invalid signature: unexpected global signature length");
  // The second signature covers the 64 raw signature bytes followed by the comment without its
  // "trusted comment: " prefix. This ties the comment to this one file signature, so it cannot be
  // moved to another.
  std::string global_nachricht(sig->data() + 10, 64);
  global_nachricht += kommentar;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(global_nachricht.data()),
                                  global_nachricht.size(), schluessel->oeffentlich.data()) != 0)
    return std::unexpected("the trusted comment of the signature has been tampered with");

  return version_binden(kommentar, version);
}

}  // namespace orvel::updater
