// The built-in pages' addresses. The shell names them orvel://localhost/…;
// a Windows web view serves a custom scheme at https://orvel.localhost/…,
// so the Windows host translates on the way in and on the way out.
#pragma once

#include <string>
#include <string_view>

namespace orvel::host {

// orvel://localhost/x → https://orvel.localhost/x; anything else unchanged.
std::string als_webview2_url(std::string_view url);
// https://orvel.localhost/x → orvel://localhost/x; anything else unchanged.
std::string als_shell_url(std::string_view url);

// Whether the shell-form URL names the start page (the only built-in page):
// orvel://localhost/ or orvel://localhost/index.html, with or without a
// query or fragment.
bool ist_startseite(std::string_view shell_url);

// The Link header with which the start page asks the engine to open a
// connection to `url`'s origin ahead of time, so the page's first request
// there finds it ready: "<https://host[:port]>; rel=preconnect". Empty for
// anything but a plain https address.
std::string vorverbindungs_kopf(std::string_view url);

}  // namespace orvel::host
