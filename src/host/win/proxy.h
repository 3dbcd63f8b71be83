// The proxies the user's settings give for an address (WinHTTP), as the
// updater's routes: proxy URLs in libcurl's form, "" for a direct connection;
// empty when the settings name no proxy.
#pragma once

#include <string>
#include <vector>

namespace orvel::host::win {

std::vector<std::string> system_proxies(const std::string& url);

}  // namespace orvel::host::win
