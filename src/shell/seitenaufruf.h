// Calling the bridge script's page functions in the main window.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "host/app.h"

namespace orvel::shell {

// The text as a JSON string literal; "" when it cannot be serialised.
std::string json_text(std::string_view text);

// Hands the script to the main window's current page; never awaited,
// failures dropped.
void skript_ausfuehren(host::App& app, std::string skript);

// "window.<f> && window.<f>(<args as literals>)": a no-op in a page without
// the bridge script.
std::string seitenfunktion(std::string_view funktion, std::initializer_list<std::string_view> args);

// Shows the update bar with this version.
void update_anzeigen(host::App& app, std::string_view version);

// A side message through __orvelFeed.
void meldung_zeigen(host::App& app, std::string_view titel, std::string_view detail,
                    std::string_view hinweis);

}  // namespace orvel::shell
