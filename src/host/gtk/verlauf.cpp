// Back and forward as in a browser: Alt+Left and Alt+Right, and the mouse's
// back and forward buttons. The keys are taken before the page: the
// engine's web process uses Alt with an arrow itself and never hands it
// back. Both go
// through the window's history only, and the guard still decides each load.
#include "host/gtk/innen.h"

namespace orvel::host::gtk {
namespace {

constexpr guint maus_zurueck = 8, maus_vor = 9;

gboolean taste(GtkWidget*, GdkEventKey* e, gpointer daten) {
  constexpr auto mods = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
  if ((e->state & mods) != GDK_MOD1_MASK) return FALSE;
  auto* ansicht = static_cast<Fenster*>(daten)->ansicht;
  if (e->keyval == GDK_KEY_Left || e->keyval == GDK_KEY_KP_Left) {
    if (webkit_web_view_can_go_back(ansicht)) webkit_web_view_go_back(ansicht);
    return TRUE;
  }
  if (e->keyval == GDK_KEY_Right || e->keyval == GDK_KEY_KP_Right) {
    if (webkit_web_view_can_go_forward(ansicht)) webkit_web_view_go_forward(ansicht);
    return TRUE;
  }
  return FALSE;
}

gboolean knopf(GtkWidget*, GdkEventButton* e, gpointer daten) {
  if (e->type != GDK_BUTTON_PRESS || (e->button != maus_zurueck && e->button != maus_vor))
    return FALSE;
  auto* ansicht = static_cast<Fenster*>(daten)->ansicht;
  if (e->button == maus_zurueck && webkit_web_view_can_go_back(ansicht))
    webkit_web_view_go_back(ansicht);
  if (e->button == maus_vor && webkit_web_view_can_go_forward(ansicht))
    webkit_web_view_go_forward(ansicht);
  return TRUE;
}

}  // namespace

void verlauf_verbinden(Fenster& f) {
  g_signal_connect(f.fenster, "key-press-event", G_CALLBACK(taste), &f);
  g_signal_connect(f.ansicht, "button-press-event", G_CALLBACK(knopf), &f);
}

}  // namespace orvel::host::gtk
