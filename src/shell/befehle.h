// The commands that pages call. The host checks who may call; this checks
// what is called and runs it.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "host/app.h"
#include "shell/zustand.h"

namespace orvel::shell {

// A command's answer as JSON text, so that member order survives.
struct JsonText {
  std::string text;
  bool operator==(const JsonText&) const = default;
};

// Success: the JSON answer; failure: the bare message that rejects the call.
using Ergebnis = std::expected<JsonText, std::string>;
// Called at most once; never for commands that end the process.
using Antwort = std::function<void(Ergebnis)>;

inline constexpr std::string_view link_meldung =
    "Nur Web-, Mail- und Telefon-Links lassen sich außerhalb der App öffnen.";
inline constexpr std::string_view drossel_meldung =
    "Zu viele Aufrufe auf einmal — bitte einen Moment warten.";
inline constexpr std::string_view installation_laeuft_meldung = "Die Installation läuft bereits.";

// Runs a page's call: `argumente` is the JSON text of the argument object
// (empty for none). Unknown names and missing or mistyped arguments are
// refused before any command runs.
void befehl_annehmen(host::App& app, Zustand& zustand, std::string_view name,
                     std::string_view argumente, const Antwort& antwort);

// The StartModus record, compact, members in the order url, wechsel, version.
std::string start_modus_json(const std::optional<std::string>& url, bool wechsel,
                             std::string_view version);

}  // namespace orvel::shell
