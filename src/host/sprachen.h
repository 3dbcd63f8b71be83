// The languages of the user's locale, in the forms the spell checkers'
// dictionaries are named by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvel::host {

// "de_DE.UTF-8@euro", "de_DE", "de", "C" (the system's list, best first) →
// "de_DE", then German and English, which a dashboard's forms mix with the
// user's own; each once, the locale's own first.
std::vector<std::string> rechtschreib_sprachen(const std::vector<std::string_view>& locale_namen);

}  // namespace orvel::host
