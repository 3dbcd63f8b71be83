// The proxies the system's settings give for an address (GIO's resolver), as
// the updater's routes: proxy URLs in libcurl's form, "" for a direct
// connection; empty when the settings name no proxy. Needs no display.
#pragma once

#include <string>
#include <vector>

namespace orvel::host::gtk {

std::vector<std::string> system_proxies(const std::string& url);

}  // namespace orvel::host::gtk
