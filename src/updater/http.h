// HTTPS requests for the updater, on libcurl: certificates and host names
// always verified, no scheme but https, on the calling thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::updater {

struct HttpOptionen {
  // Extra trust anchors (PEM), besides nothing else: when set, only these
  // are trusted. Empty: the system's store.
  std::string ca_pem;
  std::string user_agent;
  // A connection, or a transfer, that makes no progress for this long fails:
  // a stalled server must not hold the update loop for good.
  std::chrono::seconds stillstand{30};
  // The routes to the server, asked once per request: proxy URLs in libcurl's
  // form, "" for a direct connection, the first that reaches the server
  // wins. Unset or empty: libcurl's own choice (the *_proxy variables).
  std::function<std::vector<std::string>(const std::string& url)> proxies;
};

struct HttpAntwort {
  long status = 0;
  std::string koerper;                  // only from http_get
  std::optional<std::uint64_t> laenge;  // announced Content-Length, when readable
};

// One chunk of the body as it arrives: its length and the announced total.
using Stueck = std::function<void(std::size_t laenge, std::optional<std::uint64_t> gesamt)>;

// Takes the body of a successful answer piece by piece; an error text stops
// the transfer and becomes its error.
using Ablage = std::function<std::expected<void, std::string>(std::string_view stueck)>;

// GET with the given Accept header, the body kept in memory. A body larger
// than `hoechstens` bytes is an error, announced or not. The error is the
// text of the failing layer; a body cut short is an error and its bytes are
// dropped.
std::expected<HttpAntwort, std::string> http_get(const std::string& url, std::string_view accept,
                                                 const HttpOptionen& optionen,
                                                 std::uint64_t hoechstens);

// The same, with the body of a 2xx answer handed to `ablage` as it arrives
// instead of kept. After an error the pieces handed over are worthless.
std::expected<HttpAntwort, std::string> http_laden(const std::string& url, std::string_view accept,
                                                   const HttpOptionen& optionen,
                                                   std::uint64_t hoechstens, const Ablage& ablage,
                                                   const Stueck& stueck = {});

// How a request answers a proxy that asks who is calling: the schemes
// libcurl may use, and whether with the user's own logon (an empty name and
// password: Negotiate or NTLM through SSPI on Windows) rather than the user
// named in the proxy's address. Never a password the program keeps.
struct ProxyAnmeldung {
  unsigned long arten = 0;  // CURLAUTH_* bits
  bool eigene_anmeldung = false;
};
ProxyAnmeldung proxy_anmeldung(std::string_view proxy, bool windows);

// "404 Not Found"
std::string status_text(long status);

// The announced length if the header value is digits, optionally after "+",
// and fits 64 bits.
std::optional<std::uint64_t> laenge_lesen(std::string_view wert);

}  // namespace orvel::updater
