// The window geometry store: .window-state.json in the roaming data folder,
// read once at start, applied when a window is built, followed while it
// lives, and written at an ordinary exit and before a restart of our own.
#include <konfiguration.h>

#include <algorithm>
#include <mutex>

#include "host/datei.h"
#include "host/fensterzustand.h"
#include "host/gtk/innen.h"
#include "host/xdg_ordner.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace orvel::host::gtk {
namespace {

namespace fs = std::filesystem;

constexpr const char* datei_name = ".window-state.json";

// Positions can be set and read on X11 only; Wayland keeps them to itself.
bool positionen_moeglich() {
#ifdef GDK_WINDOWING_X11
  return GDK_IS_X11_DISPLAY(gdk_display_get_default());
#else
  return false;
#endif
}

int skala(const Fenster& f) { return gtk_widget_get_scale_factor(f.fenster); }

std::vector<Monitor> monitore() {
  std::vector<Monitor> liste;
  GdkDisplay* anzeige = gdk_display_get_default();
  for (int i = 0; i < gdk_display_get_n_monitors(anzeige); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(anzeige, i);
    GdkRectangle r;
    gdk_monitor_get_geometry(m, &r);
    const int s = gdk_monitor_get_scale_factor(m);
    liste.push_back({r.x * s, r.y * s, r.width * s, r.height * s});
  }
  return liste;
}

// Fullscreen, or on its way there or back: its size and place are the
// monitor's, not the user's.
bool vollbild(const Fenster& f) {
  return f.vollbild.an() || (f.zustand & GDK_WINDOW_STATE_FULLSCREEN);
}

// The entry from what the window is now; a maximized or minimized window
// keeps its last normal size and position.
void aktualisieren(Fenster& f, FensterZustand& z) {
  const bool maximiert = f.zustand & GDK_WINDOW_STATE_MAXIMIZED;
  const bool minimiert = f.zustand & GDK_WINDOW_STATE_ICONIFIED;
  z.maximized = maximiert;
  // The window's own fullscreen, never a page's: the window opens next time
  // as it was before the page took the screen.
  z.fullscreen = f.vollbild.gespeichert();
  z.decorated = gtk_window_get_decorated(GTK_WINDOW(f.fenster));
  z.visible = gtk_widget_get_visible(f.fenster);
  // Maximizing can move a window more than once (the window manager's frame
  // settles in steps), and each move shifts prev_x/prev_y: keep the place
  // the window rested at before, which is where it returns to.
  if (maximiert && f.normal_bekannt && positionen_moeglich()) {
    z.prev_x = f.normal_x * skala(f);
    z.prev_y = f.normal_y * skala(f);
  }
  // Minimizing may move the window off the screen before it says so.
  if (minimiert && !maximiert && f.normal_bekannt && positionen_moeglich()) {
    z.x = f.normal_x * skala(f);
    z.y = f.normal_y * skala(f);
  }
  // A fullscreen window keeps its last normal size and position, as a
  // maximized one does.
  if (maximiert || minimiert || vollbild(f)) return;
  int b = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(f.fenster), &b, &h);
  if (b > 0 && h > 0) {
    z.width = static_cast<std::uint32_t>(b * skala(f));
    z.height = static_cast<std::uint32_t>(h * skala(f));
  }
  if (positionen_moeglich() && f.position_bekannt) {
    z.x = f.pos_x * skala(f);
    z.y = f.pos_y * skala(f);
  }
}

bool normal(const Fenster& f) {
  return !(f.zustand &
           (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_FULLSCREEN));
}

// The smallest size and the size itself made to fit the work area of the
// monitor the window is on, less its frame: on a 1024 × 600 screen, or
// 1366 × 768 with a panel, a window held at 700 pixels would keep its
// bottom out of reach. A window moved onto another monitor gets that one's
// smallest size; its size stays the user's.
void in_arbeitsflaeche(Fenster& f, bool groesse_auch) {
  GdkWindow* w = gtk_widget_get_window(f.fenster);
  if (!w) return;
  GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_window_get_display(w), w);
  if (!m || (m == f.monitor && !groesse_auch)) return;
  f.monitor = m;
  GdkRectangle flaeche, aussen;
  gdk_monitor_get_workarea(m, &flaeche);
  gdk_window_get_frame_extents(w, &aussen);
  int b = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(f.fenster), &b, &h);
  const Masse platz{flaeche.width - std::max(0, aussen.width - b),
                    flaeche.height - std::max(0, aussen.height - h)};
  const Masse mindestens = eingepasst({f.plan.min_breite, f.plan.min_hoehe}, platz);
  GdkGeometry grenzen{};
  grenzen.min_width = mindestens.breite;
  grenzen.min_height = mindestens.hoehe;
  gtk_window_set_geometry_hints(GTK_WINDOW(f.fenster), nullptr, &grenzen, GDK_HINT_MIN_SIZE);
  if (!groesse_auch || !normal(f)) return;
  const Masse passt = eingepasst({b, h}, platz);
  if (passt != Masse{b, h}) gtk_window_resize(GTK_WINDOW(f.fenster), passt.breite, passt.hoehe);
  // The whole frame on the work area, where it was partly beside it.
  const int x = std::clamp(aussen.x, flaeche.x,
                           flaeche.x + flaeche.width - std::min(aussen.width, flaeche.width));
  const int y = std::clamp(aussen.y, flaeche.y,
                           flaeche.y + flaeche.height - std::min(aussen.height, flaeche.height));
  if (x != aussen.x || y != aussen.y) gtk_window_move(GTK_WINDOW(f.fenster), x, y);
}

// The normal size and position, taken a moment after the window settled: a
// configure event of a maximizing window can come before its new state does.
gboolean groesse_merken(gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  f.groesse_timer = 0;
  if (f.wendet_an || !normal(f) || vollbild(f)) return G_SOURCE_REMOVE;
  if (f.position_bekannt) {
    f.normal_x = f.pos_x;
    f.normal_y = f.pos_y;
    f.normal_bekannt = true;
  }
  int b = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(f.fenster), &b, &h);
  if (b <= 0 || h <= 0) return G_SOURCE_REMOVE;
  std::lock_guard sperre(f.innen->geometrie_mutex);
  auto& z = f.innen->geometrie[f.label];
  z.width = static_cast<std::uint32_t>(b * skala(f));
  z.height = static_cast<std::uint32_t>(h * skala(f));
  return G_SOURCE_REMOVE;
}

gboolean konfiguriert(GtkWidget* w, GdkEvent*, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  auto& innen = *f.innen;
  in_arbeitsflaeche(f, false);
  if (!f.groesse_timer) f.groesse_timer = g_timeout_add(250, groesse_merken, &f);
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(w), &x, &y);
  if (f.position_bekannt && x == f.pos_x && y == f.pos_y) return FALSE;
  f.pos_x = x;
  f.pos_y = y;
  f.position_bekannt = true;
  // Moves caused by applying a stored state, or of a minimized window, are
  // not the user's.
  if (f.wendet_an || (f.zustand & GDK_WINDOW_STATE_ICONIFIED) || !positionen_moeglich() ||
      vollbild(f))
    return FALSE;
  std::lock_guard sperre(innen.geometrie_mutex);
  auto& z = innen.geometrie[f.label];
  // Back where it was (after fullscreen): the place it came from stays.
  if (z.x == x * skala(f) && z.y == y * skala(f)) return FALSE;
  // Only a move of the normal window tells where it was before; the window
  // manager's moves of a maximized one (its frame settling, minimizing) would
  // otherwise take the place it returns to.
  if (normal(f)) {
    z.prev_x = z.x;
    z.prev_y = z.y;
  }
  z.x = x * skala(f);
  z.y = y * skala(f);
  return FALSE;
}

gboolean zustand_geaendert(GtkWidget*, GdkEventWindowState* e, gpointer daten) {
  static_cast<Fenster*>(daten)->zustand = e->new_window_state;
  return FALSE;
}

gboolean schliessen_verlangt(GtkWidget*, GdkEvent*, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  std::lock_guard sperre(f.innen->geometrie_mutex);
  aktualisieren(f, f.innen->geometrie[f.label]);
  return FALSE;
}

}  // namespace

void geometrie_laden(Anwendung::Innen& innen) {
  const auto ordner = roaming_ordner(konfiguration::kennung);
  if (!ordner) return;
  // A window table of any sensible size fits many times over.
  const auto text = ganz_lesen(*ordner / datei_name, 1024 * 1024);
  std::lock_guard sperre(innen.geometrie_mutex);
  innen.geometrie = text ? tabelle_lesen(*text) : FensterTabelle{};
}

void geometrie_anwenden(Fenster& f) {
  auto& innen = *f.innen;
  FensterZustand z;
  {
    std::lock_guard sperre(innen.geometrie_mutex);
    const auto it = innen.geometrie.find(f.label);
    if (it != innen.geometrie.end()) z = it->second;
  }
  GtkWindow* w = GTK_WINDOW(f.fenster);
  if (z.leer()) {
    FensterZustand neu;
    aktualisieren(f, neu);
    // Wayland never says where a window is: the file gets the middle of the
    // first monitor, where the window stays when the same user starts it on
    // X11, not 0,0 in the corner.
    if (const auto m = monitore(); !positionen_moeglich() && !m.empty()) {
      const auto b = static_cast<std::int32_t>(neu.width),
                 h = static_cast<std::int32_t>(neu.height);
      neu.x = neu.prev_x = m[0].x + std::max(0, (m[0].breite - b) / 2);
      neu.y = neu.prev_y = m[0].y + std::max(0, (m[0].hoehe - h) / 2);
    }
    std::lock_guard sperre(innen.geometrie_mutex);
    innen.geometrie[f.label] = neu;
    return;
  }
  f.wendet_an = true;
  const int s = skala(f);
  gtk_window_set_decorated(w, z.decorated);
  if (positionen_moeglich() && auf_einem_monitor(z, monitore())) {
    if (z.maximized)
      gtk_window_move(w, z.prev_x / s, z.prev_y / s);
    else
      gtk_window_move(w, z.x / s, z.y / s);
  }
  // A size no screen has is not the user's: the default stays.
  constexpr std::uint32_t groesste_seite = 32767;  // the X11 limit, physical pixels
  if (z.width > groesste_seite || z.height > groesste_seite) z.width = z.height = 0;
  if (z.width > 0 && z.height > 0) {
    // Before the first map the default size is what the window manager
    // remembers as the normal size of a window that starts maximized.
    gtk_window_set_default_size(w, static_cast<int>(z.width) / s, static_cast<int>(z.height) / s);
    gtk_window_resize(w, static_cast<int>(z.width) / s, static_cast<int>(z.height) / s);
  }
  if (z.maximized) gtk_window_maximize(w);
  if (z.fullscreen) vollbild_wiederherstellen(f);
  std::lock_guard sperre(innen.geometrie_mutex);
  innen.geometrie[f.label] = z;
}

void geometrie_angewendet(Fenster& f) {
  // The window manager answers the first map with configure events of its
  // own placement; they still belong to applying.
  f.anwenden_timer = g_timeout_add(
      500,
      +[](gpointer d) -> gboolean {
        auto* f = static_cast<Fenster*>(d);
        in_arbeitsflaeche(*f, true);
        f->wendet_an = false;
        f->anwenden_timer = 0;
        return G_SOURCE_REMOVE;
      },
      &f);
}

void geometrie_verbinden(Fenster& f) {
  g_signal_connect(f.fenster, "configure-event", G_CALLBACK(konfiguriert), &f);
  g_signal_connect(f.fenster, "window-state-event", G_CALLBACK(zustand_geaendert), &f);
  g_signal_connect(f.fenster, "delete-event", G_CALLBACK(schliessen_verlangt), &f);
}

void geometrie_sichern(Anwendung::Innen& innen) {
  std::lock_guard sperre(innen.geometrie_mutex);
  for (auto& [label, f] : innen.fenster) aktualisieren(f, innen.geometrie[label]);
  const auto ordner = roaming_ordner(konfiguration::kennung);
  if (!ordner) return;
  std::error_code ec;
  fs::create_directories(*ordner, ec);
  (void)atomar_schreiben(*ordner / datei_name, tabelle_schreiben(innen.geometrie));
}

}  // namespace orvel::host::gtk
