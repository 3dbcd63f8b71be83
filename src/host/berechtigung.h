// Which page may call what: the grants compiled in from the configuration.
#pragma once

#include <string>
#include <string_view>

namespace orvel::host {

// The page command of the link-opening service and the right that covers it.
inline constexpr std::string_view oeffner_befehl = "oeffner_oeffnen";
inline constexpr std::string_view oeffner_recht = "opener:default";

// "scheme://host[:port]" of an absolute URL; empty when it has none.
std::string ursprung_von(std::string_view url);

// True when a grant for `fenster` covers the page at `seiten_url` with the
// right `recht` and no grant denies it.
bool recht_erteilt(std::string_view fenster, std::string_view seiten_url, std::string_view recht);

// The right a page needs for `befehl`: the command's allow permission, the
// opener's right, or empty for names the configuration does not know.
std::string_view recht_fuer(std::string_view befehl);

// May the link-opening service open this URL for a page?
bool im_oeffner_bereich(std::string_view url);

}  // namespace orvel::host
