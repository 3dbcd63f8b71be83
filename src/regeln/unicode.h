// The few Unicode operations the rules need, all done by ICU.
#pragma once

#include <string>
#include <string_view>

namespace orvel::regeln::unicode {

bool ist_utf8(std::string_view text);

// Invalid sequences become U+FFFD.
std::string als_utf8(std::string_view bytes);

// Drops characters with the White_Space property from both ends. Bytes that
// are not valid UTF-8 are never white space, so any byte string is safe here.
std::string_view ohne_rand(std::string_view text);

// Full lower-case mapping, context included (final sigma). `text` must be
// valid UTF-8.
std::string klein(std::string_view text);

}  // namespace orvel::regeln::unicode
