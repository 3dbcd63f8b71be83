// Closing the window asks the page first, as a browser's tab does: a form
// with unsaved input may say so ("leave page?", the engine's own dialog),
// and the user who stays keeps the window and the form. Only the user's
// close asks; a session end, an update's restart and a company change end
// the process without it. A page that cannot answer (its process hung or
// gone) is not asked.
#include "host/gtk/innen.h"

namespace orvel::host::gtk {
namespace {

gboolean schliessen_verlangt(GtkWidget*, GdkEvent*, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  if (f.darf_schliessen || f.haengt || !webkit_web_view_get_is_web_process_responsive(f.ansicht))
    return FALSE;
  // Runs the page's beforeunload; "close" follows if the page lets go, and
  // nothing if the user stays.
  webkit_web_view_try_close(f.ansicht);
  return TRUE;
}

void seite_laesst_los(WebKitWebView*, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  f.darf_schliessen = true;
  gtk_window_close(GTK_WINDOW(f.fenster));
}

}  // namespace

void schliessen_verbinden(Fenster& f) {
  g_signal_connect(f.fenster, "delete-event", G_CALLBACK(schliessen_verlangt), &f);
  g_signal_connect(f.ansicht, "close", G_CALLBACK(seite_laesst_los), &f);
}

}  // namespace orvel::host::gtk
