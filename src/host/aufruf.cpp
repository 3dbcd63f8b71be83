/*
 * Takes a page's message through parsing, the grant check and dispatch; a refusal at one step
 * answers at once and skips the rest. The opener command is answered here directly, while other
 * commands are handed the callback to answer through.
 */
#include "host/aufruf.h"

#include <nlohmann/json.hpp>

#include "host/berechtigung.h"

namespace orvel::host {
namespace {

using json = nlohmann::json;

std::expected<std::string, std::string> oeffner(App& app, const json& args) {
  // Unparsable arguments arrive as a discarded value, which is no object, so they are refused like
  // a missing url.
  const auto url = args.is_object() ? args.find("url") : args.end();
  if (url == args.end() || !url->is_string())
    return std::unexpected("Der Befehl braucht das Argument „url“ als Text.");
  if (!im_oeffner_bereich(url->get<std::string>()))
    return std::unexpected("Diese Adresse darf nicht geöffnet werden.");
  auto ergebnis = app.oeffnen(url->get<std::string>());
  if (!ergebnis) return std::unexpected(ergebnis.error());
  // Success carries no data, but the answer must still be JSON text.
  return std::string("null");
}

}  // namespace

void aufruf_annehmen(App& app, const Befehlsempfaenger& befehle, std::string_view fenster,
                     std::string_view seiten_url, std::string_view text,
                     const Befehlsantwort& antwort) {
  // The false turns a parse error into a discarded value instead of an exception, so the check
  // below answers it.
  const json nachricht = json::parse(text, nullptr, false);
  if (!nachricht.is_object() || !nachricht.contains("cmd") || !nachricht["cmd"].is_string() ||
      !nachricht.contains("args") || !nachricht["args"].is_string())
    return antwort(std::unexpected("Ungültiger Aufruf."));
  const std::string befehl = nachricht["cmd"];
  const std::string args = nachricht["args"];

  const std::string_view recht = recht_fuer(befehl);
  if (recht.empty()) return antwort(std::unexpected("Unbekannter Befehl „" + befehl + "“."));
  if (!recht_erteilt(fenster, seiten_url, recht))
    return antwort(std::unexpected("Diese Seite darf „" + befehl + "“ nicht aufrufen."));
  if (befehl == oeffner_befehl) return antwort(oeffner(app, json::parse(args, nullptr, false)));
  befehle(app, befehl, args, antwort);
}

}  // namespace orvel::host
