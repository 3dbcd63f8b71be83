/*
 * Turns the main window's reports into log lines, page messages and decisions for the host. A
 * navigation goes ahead, moves to an outside program or is dropped; a finished page wakes the
 * waiting update loop through Zustand; a download gets its target path first and its result
 * message at the end.
 */
#include "shell/fenster_ereignisse.h"

#include "host/datei.h"
#include "host/eigene_seiten.h"

#include "regeln/regeln.h"
#include "regeln/unicode.h"
#include "shell/aktivitaets_log.h"
#include "shell/seitenaufruf.h"

namespace orvel::shell {

bool navigation_pruefen(host::App& app, std::string_view url) {
  if (regeln::bleibt_in_app(url)) {
    log_schreiben(app, "navigation " + std::string(url));
    return true;
  }
  log_schreiben(app, "navigation blockiert " + std::string(url));
  // The result of opening is dropped: the window refuses the address either way.
  if (regeln::darf_nach_aussen(url)) (void)app.oeffnen(url);
  return false;
}

void seite_geladen(host::App& app, Zustand& zustand, std::string_view url, bool fertig) {
  log_schreiben(app,
                std::string("seite ") + (fertig ? "fertig" : "start") + " " + std::string(url));
  if (!fertig) return;
  // The start page does not count as arrival; while it stands, auf_seite_warten runs on to its
  // time limit. Later pages may report again, as the flag is only ever set.
  if (!host::ist_startseite(url)) zustand.seite_angekommen();
  // Copied under the lock; the page is called after it is released.
  if (const auto version = zustand.ausstehende_version()) update_anzeigen(app, *version);
}

std::filesystem::path download_ziel_waehlen(const host::App& app,
                                            const std::filesystem::path& vorschlag) {
  const auto ordner = app.download_ordner();
  if (!ordner) return vorschlag;
  // A missing Download folder would fail every download, however often the
  // user tries again.
  std::error_code ec;
  std::filesystem::create_directories(*ordner, ec);
  return regeln::download_ziel(*ordner, vorschlag);
}

void download_beendet(host::App& app, const std::optional<std::filesystem::path>& pfad, bool ok) {
  // Without a path the name stays empty, and the log line and the message still go out.
  const std::string name = pfad ? regeln::unicode::als_utf8(host::pfad_text(pfad->filename())) : "";
  log_schreiben(app, std::string("download ") + (ok ? "ok " : "fehler ") + name);
  if (ok)
    meldung_zeigen(app, "Datei gespeichert", name, "Liegt im Download-Ordner");
  else
    meldung_zeigen(app, "Download abgebrochen", name, "Bitte erneut versuchen");
}

}  // namespace orvel::shell
