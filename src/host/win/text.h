// UTF-8, the shell's text, to and from UTF-16, the text of the Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace orvel::host::win {

std::wstring breit(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string schmal(std::wstring_view utf16);

}  // namespace orvel::host::win
