// Fullscreen in the GTK window. A page's request makes the engine put the
// window fullscreen (its default handlers); this file keeps track of whose
// fullscreen it is, so the geometry store keeps the window's own state, and
// adds the browser's keys: F11 before the page, Esc after it.
#include "host/vollbild.h"
#include "host/gtk/innen.h"

namespace orvel::host::gtk {
namespace {

void tun(Fenster& f, VollbildTat tat) {
  GtkWindow* w = GTK_WINDOW(f.fenster);
  switch (tat) {
    case VollbildTat::nichts:
      return;
    case VollbildTat::eigenes_an:
      f.vollbild.eigenes = true;
      gtk_window_fullscreen(w);
      return;
    case VollbildTat::eigenes_aus:
      f.vollbild.eigenes = false;
      gtk_window_unfullscreen(w);
      return;
    case VollbildTat::seite_verlassen:
      // The page's own way out, which ends in leave-fullscreen.
      webkit_web_view_evaluate_javascript(f.ansicht, "document.exitFullscreen()", -1, nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
      return;
  }
}

gboolean seite_rein(WebKitWebView*, gpointer daten) {
  static_cast<Fenster*>(daten)->vollbild.seite = true;
  return FALSE;  // the engine makes the window fullscreen
}

gboolean seite_raus(WebKitWebView*, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  f.vollbild.seite = false;
  // A window that was fullscreen of its own stays so.
  return f.vollbild.eigenes ? TRUE : FALSE;
}

// F11 is the browser's, whatever the page does with it.
gboolean vorher(GtkWidget*, GdkEventKey* e, gpointer daten) {
  if (e->keyval != GDK_KEY_F11) return FALSE;
  auto& f = *static_cast<Fenster*>(daten);
  tun(f, vollbild_taste(f.vollbild, VollbildTaste::f11));
  return TRUE;
}

// Esc only when the page left it alone: a dialog of the page closes first.
gboolean nachher(GtkWidget*, GdkEventKey* e, gpointer daten) {
  if (e->keyval != GDK_KEY_Escape) return FALSE;
  auto& f = *static_cast<Fenster*>(daten);
  const VollbildTat tat = vollbild_taste(f.vollbild, VollbildTaste::esc);
  tun(f, tat);
  return tat != VollbildTat::nichts;
}

}  // namespace

void vollbild_verbinden(Fenster& f) {
  g_signal_connect(f.ansicht, "enter-fullscreen", G_CALLBACK(seite_rein), &f);
  g_signal_connect(f.ansicht, "leave-fullscreen", G_CALLBACK(seite_raus), &f);
  g_signal_connect(f.fenster, "key-press-event", G_CALLBACK(vorher), &f);
  g_signal_connect_after(f.fenster, "key-press-event", G_CALLBACK(nachher), &f);
}

void vollbild_wiederherstellen(Fenster& f) {
  f.vollbild.eigenes = true;
  gtk_window_fullscreen(GTK_WINDOW(f.fenster));
}

}  // namespace orvel::host::gtk
