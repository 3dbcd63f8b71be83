// The setup step: what happens once the event loop is ready.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "host/app.h"
#include "shell/zustand.h"

namespace orvel::shell {

// The bridge script with version and platform filled in.
std::string bruecken_skript(std::string_view version, std::string_view plattform);

// Writes the start line and builds the window `main` on the start page. An
// error is the host's, and means no window was built.
std::expected<void, std::string> einrichten(host::App& app, Zustand& zustand);

}  // namespace orvel::shell
