// The activity log navigation.log: one line per start, navigation, page load
// and download. Writing never disturbs the caller.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "host/app.h"

namespace orvel::shell {

inline constexpr std::uintmax_t log_grenze = 262'144;

// "<seconds since 1970> <text>\n"; a clock before 1970 gives 0.
std::string log_zeile(std::chrono::system_clock::time_point zeit, std::string_view text);

// Appends one line; every failure loses at most that line.
void log_schreiben(const host::App& app, std::string_view text);

}  // namespace orvel::shell
