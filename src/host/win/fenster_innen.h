// The window's state, shared by its window procedure (fenster.cpp) and the
// engine's event handlers (ansicht_ereignisse.cpp).
#pragma once

// clang-format off
#include <windows.h>
#include <WebView2.h>
// clang-format on

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/app.h"
#include "host/aufruf.h"
#include "host/ausfall.h"
#include "host/neueste_ablage.h"
#include "host/vollbild.h"
#include "host/win/fenster.h"
#include "host/win/geometrie.h"
#include "host/win/rueckruf.h"
#include "host/zoom.h"

namespace orvel::host::win {

using Umgebung_erzeugen =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

struct Fenster::Innen {
  App* app = nullptr;
  FensterBauplan plan;
  Befehlsempfaenger befehle;
  HWND hwnd = nullptr;
  HMODULE loader = nullptr;
  Umgebung_erzeugen erzeugen = nullptr;
  std::filesystem::path daten_ordner;
  std::unique_ptr<Geometrie> geometrie;
  Com<ICoreWebView2Environment> umgebung;
  Com<ICoreWebView2Controller> steuerung;
  Com<ICoreWebView2> ansicht;

  // The page to open once the document scripts are in place: the start page,
  // or after a rebuilt web view the page that was shown (web view form).
  std::string ziel;
  int skripte_offen = 0;
  // The main-frame load whose start was reported, and its address (shell
  // form, its last hop).
  std::optional<UINT64> start_id;
  std::string ladend;
  // A company page that could not load, to be replaced by the start page
  // saying so (ersatz_zeigen) unless a download starts first: the engine
  // reports a navigation that became a download as failed, and only then
  // raises DownloadStarting.
  std::string ersatz_fuer;
  // A web view has run in this window: a later creation failure is a crash
  // to recover from, not a missing runtime.
  bool lief_schon = false;
  bool erneut_versucht = false;
  bool weg = false;  // the window is being destroyed

  Ausfallwaechter waechter;
  HWND hinweis_text = nullptr, hinweis_knopf = nullptr;
  bool hinweis_an = false;

  // The Link header the start page is served with, once (see plan.vorverbinden).
  std::string vorverbindung;
  // The newest status script not yet run; a message is on its way while set.
  NeuesteAblage<std::string> status;

  // The page was asked whether the window may close, and let it.
  bool schliessen_gefragt = false, darf_schliessen = false;
  // The user's zoom per origin (zoom.cpp), kept in the roaming folder.
  std::filesystem::path roaming_ordner;
  ZoomTabelle zoom;
  double zoom_gesetzt = zoom_normal;  // the level the host put last
  // Whose fullscreen the window is in, and what it was before (vollbild.cpp).
  Vollbild vollbild;
  bool im_vollbild = false;
  WINDOWPLACEMENT vorher_platz{};
  LONG_PTR vorher_stil = 0;

  void fatal(std::string_view text);
  void groesse_anpassen();
  std::string seite() const;  // shell form
  void fokus();

  std::expected<void, std::string> umgebung_erzeugen();
  HRESULT umgebung_fertig(HRESULT hr, ICoreWebView2Environment* neu);
  HRESULT steuerung_fertig(HRESULT hr, ICoreWebView2Controller* neu);
  void erzeugung_gescheitert(HRESULT hr);
  void skripte_und_seite();
  void ereignisse_anmelden();
  void ausfall(COREWEBVIEW2_PROCESS_FAILED_KIND art);
  void massnahme(Massnahme m, bool browser_tot);
  void ansicht_schliessen();
  void ersatz_vormerken(const std::string& url);
  void ersatz_verwerfen();
  void ersatz_zeigen();
  void hinweis_zeigen(std::string_view text);
  void hinweis_verbergen();
  void hinweis_geklickt();
  void skript(const std::string& text);
  void antworten(const std::string& text);

  // The user's close asks the page first (schliessen.cpp): true when the
  // window may close now; the navigation that says the page let go.
  bool schliessen_erlaubt();
  bool schliessen_navigation(const std::wstring& uri,
                             ICoreWebView2NavigationStartingEventArgs* args);

  // What pages ask of the machine (erlaubnis.cpp).
  void erlaubnis_anmelden();

  // The browser's keys the host handles itself (tasten.cpp).
  void tasten_anmelden();
  // Zoom (zoom.cpp): the engine's changes followed, a step, and the level
  // of the page now shown.
  void zoom_anmelden();
  void zoom_setzen(double stufe);
  void zoom_schritt(ZoomSchritt schritt);
  void zoom_fuer_seite();
  // Fullscreen (vollbild.cpp): the page's followed, an act of the keys, and
  // the window made to match.
  void vollbild_anmelden();
  void vollbild_tun(VollbildTat tat);
  void vollbild_anwenden();
  // The start page's background in the engine before any page (grundfarbe.cpp).
  void grundfarbe_setzen();
};

// The brush of the window class: the start page's background, painted
// before the engine's first frame (grundfarbe.cpp).
HBRUSH grund_pinsel();
// The program's icon at the sizes the window's DPI asks for, title bar and
// Alt+Tab (symbole.cpp); `klein` for the class's small icon.
HICON programm_symbol(bool klein, UINT dpi);
void symbole_setzen(HWND fenster);

// "0x80070002" for an HRESULT.
std::string hresult_text(HRESULT hr);
// The text for a runtime that is missing or cannot start.
std::string laufzeit_fehlt(HRESULT hr);

}  // namespace orvel::host::win
