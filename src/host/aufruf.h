// A page's call to the shell, as both window backends receive it: checked
// against the grants for the page the window shows, then handed to the
// shell's commands or to the link-opening service, and answered once.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "host/app.h"

namespace orvel::host {

// Success: the command's answer as JSON text; failure: the bare message.
using Befehlsantwort = std::function<void(std::expected<std::string, std::string>)>;
using Befehlsempfaenger = std::function<void(
    App& app, std::string_view name, std::string_view argumente_json, Befehlsantwort antwort)>;

// `nachricht` is the page API's JSON text {"cmd": name, "args": JSON text};
// `seiten_url` is the page the window shows, as the engine says, never as
// the page says.
void aufruf_annehmen(App& app, const Befehlsempfaenger& befehle, std::string_view fenster,
                     std::string_view seiten_url, std::string_view nachricht,
                     const Befehlsantwort& antwort);

}  // namespace orvel::host
