/*
 * Checks a page's call and runs the command it names. befehl_annehmen looks the name up in a fixed
 * table, pruefen reduces the JSON arguments to at most one string, and the table's function
 * receives that string with the app, the shared Zustand and the answer callback. Update work runs
 * as a task of the app, guarded by one flag per kind in Zustand. The tasks hold app and those
 * flags by reference, so both must outlive them.
 */
#include "shell/befehle.h"

#include <konfiguration.h>

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "regeln/regeln.h"
#include "shell/firmen_speicher.h"
#include "shell/seitenaufruf.h"
#include "shell/update.h"

namespace orvel::shell {
namespace {

using json = nlohmann::json;

JsonText null() { return {"null"}; }

void start_modus(host::App& app, Zustand&, const std::string&, const Antwort& antwort) {
  // This uses the request up: the first start_modus after it reports true, a later one false.
  const bool wechsel = wechsel_einloesen(app);
  const auto url = firma_lesen(app);
  antwort(JsonText{start_modus_json(url, wechsel, konfiguration::version)});
}

void firma_setzen(host::App& app, Zustand& zustand, const std::string& eingabe,
                  const Antwort& antwort) {
  const auto url = regeln::firmen_url(eingabe);
  if (!url) return antwort(std::unexpected(url.error()));
  // Asked only after the address has passed, so mistyped input gets its own message and never
  // reaches the limiter.
  if (!zustand.schreiben.erlaubt()) return antwort(std::unexpected(std::string(drossel_meldung)));
  if (auto gespeichert = firma_speichern(app, *url); !gespeichert)
    return antwort(std::unexpected(gespeichert.error()));
  antwort(JsonText{json_text(*url)});
}

void link_oeffnen(host::App& app, Zustand& zustand, const std::string& url,
                  const Antwort& antwort) {
  if (!regeln::darf_nach_aussen(url)) return antwort(std::unexpected(std::string(link_meldung)));
  if (!zustand.oeffnen.erlaubt()) return antwort(std::unexpected(std::string(drossel_meldung)));
  if (auto geoeffnet = app.oeffnen(url); !geoeffnet)
    return antwort(std::unexpected(geoeffnet.error()));
  antwort(null());
}

void firma_wechseln(host::App& app, Zustand&, const std::string&, const Antwort& antwort) {
  // The request has to be stored before the restart, because the new process learns of it through
  // start_modus. Only a failed restart is answered.
  wechsel_anfordern(app);
  if (auto neu = app.neu_starten(); !neu) antwort(std::unexpected(neu.error()));
}

// Runs `aufgabe` as the one task behind `laeuft`; false when one runs already.
std::expected<bool, std::string> einzeln_starten(host::App& app, std::atomic<bool>& laeuft,
                                                 std::function<void()> aufgabe) {
  // Testing and setting in one atomic step lets just one of two simultaneous calls through.
  if (laeuft.exchange(true)) return false;
  auto gestartet = app.aufgabe_starten([&laeuft, aufgabe = std::move(aufgabe)] {
    aufgabe();
    laeuft = false;
  });
  if (!gestartet) {
    // The task that would clear the flag never started; left set, it would block every later call.
    laeuft = false;
    return std::unexpected(gestartet.error());
  }
  return true;
}

void update_suchen(host::App& app, Zustand& zustand, const std::string&, const Antwort& antwort) {
  auto gestartet = einzeln_starten(app, zustand.pruefung_laeuft,
                                   [&app, &zustand] { manuelle_pruefung(app, zustand); });
  // A check that is already running counts as success too: null says that one is under way, not
  // what it found.
  if (!gestartet) return antwort(std::unexpected(gestartet.error()));
  antwort(null());
}

void update_installieren(host::App& app, Zustand& zustand, const std::string&,
                         const Antwort& antwort) {
  // The settings are built here, before the task starts. Once it has started, the answer belongs
  // to the task, so this function stays silent on success.
  auto gestartet = einzeln_starten(app, zustand.installation_laeuft,
                                   [&app, antwort, e = update_einstellungen(app)] {
                                     shell::update_installieren(app, e, antwort);
                                   });
  if (!gestartet) return antwort(std::unexpected(gestartet.error()));
  if (!*gestartet) antwort(std::unexpected(std::string(installation_laeuft_meldung)));
}

struct Befehl {
  std::string_view name;
  std::string_view argument;  // the one string member it needs, or empty
  void (*ausfuehren)(host::App&, Zustand&, const std::string& argument, const Antwort&);
};

// The size must match the rows: a larger one would add entries with an empty name and a null
// function.
constexpr std::array<Befehl, 6> befehle{{
    {"start_modus", "", start_modus},
    {"firma_setzen", "eingabe", firma_setzen},
    {"firma_wechseln", "", firma_wechseln},
    {"link_oeffnen", "url", link_oeffnen},
    {"update_suchen", "", update_suchen},
    {"update_installieren", "", update_installieren},
}};

std::string in_anfuehrung(std::string_view text) { return "„" + std::string(text) + "“"; }

// The string argument, or the refusal.
std::expected<std::string, std::string> pruefen(const Befehl& befehl, std::string_view argumente) {
  json args;
  if (!argumente.empty()) {
    args = json::parse(argumente, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded() || !(args.is_object() || args.is_null()))
      return std::unexpected("Der Befehl " + in_anfuehrung(befehl.name) +
                             " erwartet seine Argumente als Objekt.");
  }
  if (befehl.argument.empty()) return std::string();
  const auto wert = args.is_object() ? args.find(befehl.argument) : args.end();
  // Covers empty text, null and {} as a missing member, and {"url": 5} as a mistyped one.
  if (wert == args.end() || !wert->is_string())
    return std::unexpected("Der Befehl " + in_anfuehrung(befehl.name) + " braucht das Argument " +
                           in_anfuehrung(befehl.argument) + " als Text.");
  return wert->get<std::string>();
}

}  // namespace

std::string start_modus_json(const std::optional<std::string>& url, bool wechsel,
                             std::string_view version) {
  // Joined by hand because a json object sorts its members by name and would put version before
  // wechsel.
  return "{\"url\":" + (url ? json_text(*url) : std::string("null")) +
         ",\"wechsel\":" + (wechsel ? "true" : "false") + ",\"version\":" + json_text(version) +
         "}";
}

void befehl_annehmen(host::App& app, Zustand& zustand, std::string_view name,
                     std::string_view argumente, const Antwort& antwort) {
  const Befehl* befehl = nullptr;
  for (const Befehl& b : befehle)
    if (b.name == name) befehl = &b;
  if (!befehl) return antwort(std::unexpected("Unbekannter Befehl " + in_anfuehrung(name) + "."));

  auto argument = pruefen(*befehl, argumente);
  if (!argument) return antwort(std::unexpected(argument.error()));

  // The argument lives only until this call returns, so a command that needs it in a task must
  // copy it.
  befehl->ausfuehren(app, zustand, *argument, antwort);
}

}  // namespace orvel::shell
