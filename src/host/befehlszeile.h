// Windows command lines: the program's arguments as one string, so that the
// system's command-line parser gives each back unchanged. Pure rules, for the
// installer's command line and for starting this program once more.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvel::host {

// One argument quoted so that the Windows command-line parser gives it back
// unchanged.
std::string windows_argument(std::string_view arg);
// The arguments joined by blanks, each quoted as needed.
std::string windows_befehlszeile(const std::vector<std::string>& args);

}  // namespace orvel::host
