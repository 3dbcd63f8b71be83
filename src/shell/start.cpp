/*
 * Fills in the bridge script, describes the main window as a plan of values and callbacks, has the
 * host build it and then starts the update loop as a task. The callbacks and the task hold
 * references to `app` and `zustand`, so both must outlive the window and the loop. A failed build
 * ends the setup before the task exists.
 */
#include "shell/start.h"

#include <bruecke.h>
#include <konfiguration.h>

#include <cstdio>

#include "regeln/regeln.h"
#include "shell/aktivitaets_log.h"
#include "shell/fenster_ereignisse.h"
#include "shell/firmen_speicher.h"
#include "shell/update.h"

namespace orvel::shell {
namespace {

// The search resumes behind the inserted text, so a `neu` that contains `alt` is not replaced
// again. `alt` must not be empty: find matches an empty text everywhere, and the loop would not
// end.
void ersetzen(std::string& text, std::string_view alt, std::string_view neu) {
  for (size_t i = text.find(alt); i != std::string::npos; i = text.find(alt, i + neu.size()))
    text.replace(i, alt.size(), neu);
}

}  // namespace

std::string bruecken_skript(std::string_view version, std::string_view plattform) {
  std::string skript(eingebettet::bruecke);
  ersetzen(skript, "__VERSION__", version);
  ersetzen(skript, "__PLATTFORM__", plattform);
  return skript;
}

std::expected<void, std::string> einrichten(host::App& app, Zustand& zustand) {
  // Logged first, so the start line is written even when the window cannot be built.
  log_schreiben(app, "start version " + std::string(konfiguration::version));

  host::FensterBauplan plan;
  plan.label = "main";
  plan.inhalt = konfiguration::startseite;
  plan.titel = konfiguration::produkt_name;
  plan.breite = 1280;
  plan.hoehe = 800;
  plan.min_breite = 1024;
  plan.min_hoehe = 700;
  plan.init_skript = bruecken_skript(konfiguration::version, host::plattform_wort);
  // The start page goes straight to the remembered dashboard unless the user
  // asked to change company.
  if (!wechsel_angefordert(app)) plan.vorverbinden = firma_lesen(app).value_or("");
  plan.darf_zeigen = [](std::string_view url) { return regeln::bleibt_in_app(url); };
  plan.navigation = [&app](std::string_view url) { return navigation_pruefen(app, url); };
  plan.seite = [&app, &zustand](std::string_view url, bool fertig) {
    seite_geladen(app, zustand, url, fertig);
  };
  plan.download_ziel = [&app](const std::filesystem::path& vorschlag) {
    return download_ziel_waehlen(app, vorschlag);
  };
  plan.download_fertig = [&app](const std::optional<std::filesystem::path>& pfad, bool ok) {
    download_beendet(app, pfad, ok);
  };
  if (auto gebaut = app.fenster_bauen(plan); !gebaut) return gebaut;
  // A task that does not start is only reported: returning its error would tell the caller that no
  // window was built.
  if (auto gestartet = app.aufgabe_starten([&app, &zustand] { update_schleife(app, zustand); });
      !gestartet)
    std::fprintf(stderr, "Update-Prüfung nicht gestartet: %s\n", gestartet.error().c_str());
  return {};
}

}  // namespace orvel::shell
