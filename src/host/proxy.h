// The routes a request may take to its server: the proxies the user's
// system settings name, in their order, "" for a direct connection. What
// the settings say is read by the host (GIO's resolver, WinHTTP); these are
// the pure rules around it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::host {

// A resolver's answer ("direct://", "http://h:p", "socks://h:p", …) in
// libcurl's form: "" for direct, nothing for a kind libcurl cannot use.
std::optional<std::string> als_curl_proxy(std::string_view uri);

// The proxy's address for a message: user name and password left out.
std::string ohne_zugangsdaten(std::string_view proxy);

// A WinHTTP proxy list ("h:p;h2:p" or "http=h:p;https=h2:p", separated by
// semicolons or blanks, "DIRECT" for no proxy) as the routes for a URL of
// `schema`.
std::vector<std::string> winhttp_proxies(std::string_view liste, std::string_view schema);

// Whether `host` bypasses the proxy by a WinHTTP bypass list: entries with
// "*" wildcards, case-insensitive, "<local>" for names without a dot.
bool winhttp_umgehen(std::string_view host, std::string_view umgehungen);

}  // namespace orvel::host
