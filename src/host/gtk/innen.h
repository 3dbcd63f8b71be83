// What the GTK host keeps; shared by its files, not by the shell.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/ausfall.h"
#include "host/fensterzustand.h"
#include "host/gtk/anwendung.h"
#include "host/gtk/einzelinstanz.h"
#include "host/gtk/sandkasten.h"
#include "host/gtk/ui_thread.h"
#include "host/suche.h"
#include "host/vollbild.h"
#include "host/zoom.h"

namespace orvel::host::gtk {

template <typename T>
struct GUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

struct Fenster {
  Anwendung::Innen* innen = nullptr;
  std::string label;
  GtkWidget* fenster = nullptr;  // owned by GTK once shown
  WebKitWebView* ansicht = nullptr;
  FensterBauplan plan;
  // The current main-frame load: under way until it commits or fails; its
  // start line written; the address it failed at; the address the guard
  // refused in it.
  bool ladend = false;
  bool start_gemeldet = false;
  std::string fehl_uri;
  std::string abgelehnt_uri;
  // A company page that could not be reached is replaced by the start page
  // saying so (wache.cpp): wanted after the failed load, loading, neither.
  enum class Ersatz { keiner, gewuenscht, laedt } ersatz = Ersatz::keiner;
  // An address to load once more after its load ended: trusted afresh
  // (wache.cpp); and whether that was tried already, so it happens once.
  std::string nochmal_uri;
  bool nochmal_versucht = false;
  // A load asked for only so the engine connects early (anwendung.cpp): the
  // window's first navigation decision, unless it is the start page's.
  bool vorlauf = false;
  // Geometry: the last position from configure events (a hidden window
  // reports a stale one), the window state, and whether a stored state is
  // being applied.
  int pos_x = 0, pos_y = 0;
  bool position_bekannt = false;
  GdkWindowState zustand = GdkWindowState(0);
  bool wendet_an = false;
  // The last position at which the window rested in its normal state.
  int normal_x = 0, normal_y = 0;
  bool normal_bekannt = false;
  guint groesse_timer = 0, anwenden_timer = 0;  // removed with the window
  GdkMonitor* monitor = nullptr;                // the one whose work area sets the smallest size
  // A crashed or hung page: what was decided, and the strip that says so.
  Ausfallwaechter waechter;
  GtkWidget* hinweis = nullptr;  // a GtkInfoBar above the page
  GtkWidget* hinweis_text = nullptr;
  GtkWidget* knopf = nullptr;  // "Neu laden"
  bool haengt = false;
  // The page let the window go (schliessen.cpp): the next close request is
  // the window's end.
  bool darf_schliessen = false;
  // A page's question to the user (erlaubnis.cpp): the strip, and the
  // request it holds until answered.
  GtkWidget* frage_leiste = nullptr;
  GtkWidget* frage_text = nullptr;
  GtkWidget* frage_knopf = nullptr;
  WebKitPermissionRequest* frage = nullptr;
  // The find bar over the page (suchleiste.cpp), and what it found.
  GtkWidget* suchleiste = nullptr;
  GtkWidget* such_feld = nullptr;
  GtkWidget* such_zahl = nullptr;
  Suchstand such;
  // Whose fullscreen the window is in (vollbild.cpp).
  Vollbild vollbild;
  // Ctrl+wheel on a touchpad: the scrolling not yet turned into a step.
  double zoom_rad = 0;

  ~Fenster() {
    if (frage) g_object_unref(frage);
    if (groesse_timer) g_source_remove(groesse_timer);
    if (anwenden_timer) g_source_remove(anwenden_timer);
  }
};

struct Anwendung::Innen {
  Anwendung* selbst = nullptr;
  std::vector<std::string> argumente;
  std::string programm;  // the program file, resolved at start
  Befehlsempfaenger befehle;
  Einrichtung einrichtung;
  GPtr<WebKitWebContext> kontext;
  // The certificate the configuration trusts for its test hosts, if any.
  GPtr<GTlsCertificate> test_zertifikat;
  // The Link header the start page is served with, once: a connection to the
  // dashboard it will most likely probe first.
  std::string vorverbindung;
  std::map<std::string, Fenster, std::less<>> fenster;
  int exit_code = 0;
  Einzelinstanz einzelinstanz;
  std::mutex geometrie_mutex;
  FensterTabelle geometrie;
  // The shell's one window has one status line.
  Neueste status;
  // The user's zoom per origin, read with the first window.
  ZoomTabelle zoom;
  bool zoom_geladen = false;
  // Spell checking is on, since the caret first stood in a field.
  bool rechtschreibung_an = false;
};

// The web processes in the engine's sandbox where the probe found it can
// run, the outpost's folder readable in it.
void sandkasten_einschalten(WebKitWebContext* kontext, const char* vorposten,
                            Sandkastenprobe& probe);

// Builds the web context: data folders, the built-in scheme, trusted test
// certificates, the sandbox as `probe` found it. The error is the host's
// description.
std::expected<GPtr<WebKitWebContext>, std::string> kontext_bauen(Anwendung::Innen& innen,
                                                                 Sandkastenprobe& probe);

// Whether a load that failed on `zertifikat` may be tried again because
// the configuration trusts it for the address's host: trusted afresh, for an
// engine whose network process was replaced has forgotten it.
bool zertifikat_erneut_erlauben(Anwendung::Innen& innen, const char* uri,
                                GTlsCertificate* zertifikat);

// Installs the bridge script, the page API and the door's script on a fresh
// content manager.
GPtr<WebKitUserContentManager> inhalte_bauen(const std::string& init_skript);
// Opens the door of a window: its page's calls reach the shell.
void tuer_verbinden(Fenster& fenster);

// The geometry store: read at start, applied to a new window before it is
// shown, followed while it lives, written at exit and before a restart.
void geometrie_laden(Anwendung::Innen& innen);
void geometrie_anwenden(Fenster& fenster);
void geometrie_angewendet(Fenster& fenster);
void geometrie_verbinden(Fenster& fenster);
void geometrie_sichern(Anwendung::Innen& innen);

// The window's content: the notice strip for engine failures (hidden) above
// `seite` (the web view with what lies over it); connects the failure
// signals.
GtkWidget* ausfall_verbinden(Fenster& fenster, GtkWidget* seite);

// A page's fullscreen and the window's own, with F11 and Esc
// (vollbild.cpp); the window's own as the geometry file had it.
void vollbild_verbinden(Fenster& fenster);
void vollbild_wiederherstellen(Fenster& fenster);

// What pages ask of the machine, decided or asked in a strip above `seite`
// (erlaubnis.cpp).
GtkWidget* erlaubnis_verbinden(Fenster& fenster, GtkWidget* seite);
// The page's notifications on the desktop; a click brings the window
// forward (mitteilungen.cpp).
void mitteilungen_verbinden(Fenster& fenster);
// The web view under its find bar (suchleiste.cpp): what the window holds.
GtkWidget* suchleiste_verbinden(Fenster& fenster);
// The user's close asks the page first (schliessen.cpp).
void schliessen_verbinden(Fenster& fenster);
// Ctrl+P and window.print(): the system's print dialog (drucken.cpp).
void drucken_verbinden(Fenster& fenster);
// Alt+Left/Right and the mouse's back and forward buttons (verlauf.cpp).
void verlauf_verbinden(Fenster& fenster);
// Spell checking in the locale's languages, from the first field the caret
// stands in (rechtschreibung.cpp).
void rechtschreibung_verbinden(Fenster& fenster);

// Zoom keys, Ctrl+wheel and each page's remembered level (zoom.cpp).
void zoom_verbinden(Fenster& fenster);

// Connects the navigation guard and the page-load events of a window.
void signale_verbinden(Fenster& fenster);
// Routes the engine's downloads to the window that started them.
void downloads_verbinden(Anwendung::Innen& innen);

}  // namespace orvel::host::gtk
