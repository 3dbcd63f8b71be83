// The page's notifications go to the desktop's notification service (the
// engine's own way, once host/erlaubnis.h lets them through); a click on
// one brings the window forward, as a browser's does.
#include "host/gtk/innen.h"

namespace orvel::host::gtk {
namespace {

void geklickt(WebKitNotification*, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  gtk_window_deiconify(GTK_WINDOW(f.fenster));
  gtk_window_present(GTK_WINDOW(f.fenster));
}

gboolean zeigen(WebKitWebView*, WebKitNotification* mitteilung, gpointer daten) {
  g_signal_connect(mitteilung, "clicked", G_CALLBACK(geklickt), daten);
  return FALSE;  // the engine hands it to the desktop
}

}  // namespace

void mitteilungen_verbinden(Fenster& f) {
  g_signal_connect(f.ansicht, "show-notification", G_CALLBACK(zeigen), &f);
}

}  // namespace orvel::host::gtk
