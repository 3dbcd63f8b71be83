/*
 * Builds the updater's settings, runs the periodic and the manual check, and carries out an
 * installation while reporting to the page. Both kinds of check go through update_pruefen, which
 * has a separate process do the work and keeps a found version in Zustand. An installation does
 * not read that stored version: it checks again in this process, downloads, installs and restarts.
 */
#include "shell/update.h"

#include <konfiguration.h>

#include <cstdio>
#include <thread>

#include "host/starten.h"
#include "shell/seitenaufruf.h"
#include "shell/update_pruefung.h"

namespace orvel::shell {

updater::Einstellungen pruef_einstellungen(Wege wege, std::filesystem::path programm) {
  updater::Einstellungen e;
  for (auto endpoint : konfiguration::updater_endpoints) e.endpoints.emplace_back(endpoint);
  e.pubkey = konfiguration::updater_pubkey;
  e.install_modus = konfiguration::updater_install_modus;
  e.aktuelle_version = konfiguration::version;
  e.ziel = host::plattform_wort;
  e.installer_art = host::installer_art();
  e.arch = host::bau_arch;
  e.programm = std::move(programm);
  // Empty in a production build: the system's certificate store alone.
  e.http.ca_pem = konfiguration::test_zertifikat_pem;
  e.http.proxies = std::move(wege);
  return e;
}

// Starts from the check's settings and adds the program's arguments and the hook before the end,
// which a check does without.
updater::Einstellungen update_einstellungen(const host::App& app) {
  auto e = pruef_einstellungen([&app](const std::string& url) { return app.proxies(url); },
                               app.programm_datei());
  e.argumente = app.argumente();
  // The handle lives as long as the process: the updater runs within it.
  e.vor_dem_ende = [&app] { app.vor_dem_ende(); };
  return e;
}

// Gives nothing both when there is no newer version and when the check failed; the reason for a
// failure goes to stderr alone.
std::optional<std::string> update_pruefen(host::App& app, Zustand& zustand) {
  auto ergebnis = ausgelagert_pruefen(app);
  if (!ergebnis) {
    std::fprintf(stderr, "Update-Prüfung übersprungen: %s\n", ergebnis.error().c_str());
    return std::nullopt;
  }
  // Two levels: the outer one says whether the check worked, the inner one whether it found a
  // version.
  if (!*ergebnis) return std::nullopt;
  const std::string version = **ergebnis;
  // Stored before the notice, so a page that finishes loading meanwhile
  // already shows it.
  zustand.ausstehende_version_setzen(version);
  update_anzeigen(app, version);
  return version;
}

void update_schleife(host::App& app, Zustand& zustand, std::chrono::seconds pause) {
  // This program runs: what an earlier installation left beside it can go.
  updater::installations_reste_entfernen(app.programm_datei());
  // A page that arrives after four seconds puts the first check at about second seven. With no
  // page after ten seconds the wait gives false, and the check follows at once.
  if (zustand.auf_seite_warten(erste_pruefung_spaetestens))
    std::this_thread::sleep_for(erste_pruefung_nach_der_seite);
  for (;;) {
    // The result is dropped here, so a failed check is not repeated sooner: it waits the same
    // pause as a successful one.
    update_pruefen(app, zustand);
    std::this_thread::sleep_for(pause);
  }
}

void manuelle_pruefung(host::App& app, Zustand& zustand) {
  if (update_pruefen(app, zustand)) return;
  meldung_zeigen(app, "Desktop-App ist aktuell", "Version " + std::string(konfiguration::version),
                 "Der Inhalt des Dashboards aktualisiert sich ohnehin von selbst.");
}

void update_status(host::App& app, std::string_view text) {
  app.status_ausfuehren("main", seitenfunktion("__orvelUpdateStatus", {text}));
}

// The percentage is cut, not rounded: 2 of 3 bytes give 66. More bytes than announced stay at 100,
// and an announced length of zero gives no text instead of a division by zero.
std::optional<std::string> fortschritt(std::uint64_t empfangen,
                                       std::optional<std::uint64_t> gesamt) {
  if (!gesamt || *gesamt == 0) return std::nullopt;
  double prozent = static_cast<double>(empfangen) / static_cast<double>(*gesamt) * 100.0;
  if (prozent > 100.0) prozent = 100.0;
  if (prozent < 0.0) prozent = 0.0;
  return "Lädt … " + std::to_string(static_cast<std::uint32_t>(prozent)) + " %";
}

void update_installieren(host::App& app, const updater::Einstellungen& einstellungen,
                         const Antwort& antwort) {
  auto u = updater::Updater::einrichten(einstellungen);
  if (!u) return antwort(std::unexpected(u.error()));
  // The check process hands over only a version text, but the download needs the found update
  // itself, hence a second check here.
  auto gefunden = u->pruefen();
  if (!gefunden) return antwort(std::unexpected(gefunden.error()));
  if (!*gefunden) return antwort(std::unexpected(std::string("Es gibt gerade kein Update.")));

  std::uint64_t empfangen = 0;
  std::string gezeigt;
  // `laenge` is the size of one piece, so the sum is kept outside the lambda. With 1,000,000 bytes
  // announced, 500,000 and 505,000 received both read 50 %, and the page is called once.
  const auto stueck = [&](std::size_t laenge, std::optional<std::uint64_t> gesamt) {
    empfangen += laenge;
    // Only a changed percentage is worth a call into the page.
    if (auto text = fortschritt(empfangen, gesamt); text && *text != gezeigt) {
      update_status(app, *text);
      gezeigt = std::move(*text);
    }
  };
  auto installiert = u->laden_und_installieren(**gefunden, stueck, [] {});
  if (!installiert) return antwort(std::unexpected(installiert.error()));

  update_status(app, "Installiert — die App startet neu …");
  auto neu = app.neu_starten();
  if (neu) return;
  // The new program did not start: the previous one goes back in place, and
  // this shell carries on.
  std::string text = "Die neue Version ließ sich nicht starten: " + neu.error();
  // Both reasons go into one answer, so the message also tells when the previous program could not
  // be put back.
  if (auto zurueck = installiert->zuruecknehmen(); !zurueck)
    text += "; die bisherige ließ sich nicht zurücklegen: " + zurueck.error();
  antwort(std::unexpected(text));
}

}  // namespace orvel::shell
