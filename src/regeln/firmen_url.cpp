/*
 * Reduces typed text to a host name and accepts it when it is one label directly under the parent
 * domain. The text is made printable, trimmed and lower-cased before host_aus cuts it down. The
 * checks then run from encoding through domain to label, and the first that fails picks the
 * message.
 */
#include <konfiguration.h>

#include "regeln/regeln.h"
#include "regeln/unicode.h"

namespace orvel::regeln {
namespace {

using konfiguration::basis_domain;
using konfiguration::beispiel_firma;

std::string suffix() { return "." + std::string(basis_domain); }

std::string leer_meldung() {
  return "Bitte die Firmenadresse eingeben, zum Beispiel " + std::string(beispiel_firma) + "." +
         std::string(basis_domain);
}

std::string aussen_meldung(std::string_view host) {
  return "Nur Adressen unter " + std::string(basis_domain) + " sind möglich — „" +
         std::string(host) + "“ gehört nicht dazu.";
}

std::string label_meldung(std::string_view host) {
  return "„" + std::string(host) +
         "“ ist keine gültige Firmenadresse. Beispiel: " + std::string(beispiel_firma) + "." +
         std::string(basis_domain);
}

bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Scheme, path, port, query, fragment and trailing dots off; a bare label
// gets the parent domain.
std::string host_aus(std::string_view text) {
  if (text.starts_with("https://"))
    text.remove_prefix(8);
  else if (text.starts_with("http://"))
    text.remove_prefix(7);
  // The scheme has to be gone by now, or its colon would end the host at "https". From
  // "acme:8080/x" this keeps "acme".
  text = text.substr(0, text.find_first_of("/:?#"));
  while (text.ends_with('.')) text.remove_suffix(1);
  std::string host(text);
  if (host.find('.') == std::string::npos) host += suffix();
  return host;
}

}  // namespace

std::expected<std::string, std::string> firmen_url(std::string_view eingabe) {
  // Bytes that are not UTF-8 cannot be an address; they still get a message
  // that names what was typed, made printable.
  const bool gueltig = unicode::ist_utf8(eingabe);
  const std::string lesbar = gueltig ? std::string(eingabe) : unicode::als_utf8(eingabe);

  // klein needs valid UTF-8, which the replacement above guarantees.
  const std::string text = unicode::klein(unicode::ohne_rand(lesbar));
  if (text.empty()) return std::unexpected(leer_meldung());

  const std::string host = host_aus(text);
  if (!gueltig) return std::unexpected(label_meldung(host));

  const std::string sfx = suffix();
  // The suffix begins with a dot, so a longer domain that merely ends in the same letters does not
  // pass.
  if (host.size() < sfx.size() || !host.ends_with(sfx))
    return std::unexpected(aussen_meldung(host));

  const std::string_view label = std::string_view(host).substr(0, host.size() - sfx.size());
  if (label.empty()) return std::unexpected(label_meldung(host));
  // A dot fails here too, so "a.b" in front of the suffix is refused, as are letters like "ü".
  for (char c : label)
    if (c != '-' && !ascii_alnum(c)) return std::unexpected(label_meldung(host));
  if (label.front() == '-' || label.back() == '-') return std::unexpected(label_meldung(host));

  return "https://" + host;
}

}  // namespace orvel::regeln
