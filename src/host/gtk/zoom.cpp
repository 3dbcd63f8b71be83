// Zoom in the GTK window. WebKitGTK has the level (the view's zoom-level)
// but binds no key or wheel to it: the keys the page leaves come here after
// it, Ctrl+wheel before the page scrolls, and each page starts at the level
// its origin was left at. The steps and the store are host/zoom.h's.
#include <konfiguration.h>

#include <cmath>

#include "host/gtk/innen.h"
#include "host/xdg_ordner.h"
#include "host/zoom.h"

namespace orvel::host::gtk {
namespace {

ZoomTaste taste_von(guint keyval) {
  switch (keyval) {
    case GDK_KEY_plus:
      return ZoomTaste::plus;
    case GDK_KEY_equal:
      return ZoomTaste::gleich;
    case GDK_KEY_minus:
      return ZoomTaste::minus;
    case GDK_KEY_0:
      return ZoomTaste::null;
    case GDK_KEY_KP_Add:
      return ZoomTaste::block_plus;
    case GDK_KEY_KP_Subtract:
      return ZoomTaste::block_minus;
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:  // the same key without Num Lock
      return ZoomTaste::block_null;
    default:
      return ZoomTaste::andere;
  }
}

void anwenden(Fenster& f, ZoomSchritt schritt) {
  auto& innen = *f.innen;
  const double neu = zoom_nach(webkit_web_view_get_zoom_level(f.ansicht), schritt);
  webkit_web_view_set_zoom_level(f.ansicht, neu);
  const char* uri = webkit_web_view_get_uri(f.ansicht);
  if (!uri || !zoom_merken(innen.zoom, uri, neu)) return;
  if (const auto ordner = roaming_ordner(konfiguration::kennung)) zoom_sichern(*ordner, innen.zoom);
}

// After the page: a key it handled (and prevented) never gets here.
gboolean taste(GtkWidget*, GdkEventKey* e, gpointer daten) {
  const ZoomSchritt s =
      zoom_schritt(taste_von(e->keyval), e->state & GDK_CONTROL_MASK, e->state & GDK_MOD1_MASK);
  if (s == ZoomSchritt::keiner) return FALSE;
  anwenden(*static_cast<Fenster*>(daten), s);
  return TRUE;
}

gboolean rad(GtkWidget*, GdkEventScroll* e, gpointer daten) {
  if (!(e->state & GDK_CONTROL_MASK) || (e->state & GDK_MOD1_MASK)) return FALSE;
  auto& f = *static_cast<Fenster*>(daten);
  ZoomSchritt s = ZoomSchritt::keiner;
  if (e->direction == GDK_SCROLL_UP) s = ZoomSchritt::groesser;
  if (e->direction == GDK_SCROLL_DOWN) s = ZoomSchritt::kleiner;
  if (e->direction == GDK_SCROLL_SMOOTH) {
    // A touchpad scrolls in small pieces: one step per notch's worth.
    f.zoom_rad += e->delta_y;
    if (std::abs(f.zoom_rad) >= 1.0) {
      s = f.zoom_rad < 0 ? ZoomSchritt::groesser : ZoomSchritt::kleiner;
      f.zoom_rad = 0;
    }
  }
  if (s != ZoomSchritt::keiner) anwenden(f, s);
  return TRUE;
}

// A new page: the level its origin was left at.
void geladen(WebKitWebView* ansicht, WebKitLoadEvent ereignis, gpointer daten) {
  if (ereignis != WEBKIT_LOAD_COMMITTED) return;
  const auto& f = *static_cast<Fenster*>(daten);
  const char* uri = webkit_web_view_get_uri(ansicht);
  const double stufe = uri ? zoom_fuer(f.innen->zoom, uri) : zoom_normal;
  if (webkit_web_view_get_zoom_level(ansicht) != stufe)
    webkit_web_view_set_zoom_level(ansicht, stufe);
}

}  // namespace

void zoom_verbinden(Fenster& f) {
  auto& innen = *f.innen;
  if (!innen.zoom_geladen) {
    if (const auto ordner = roaming_ordner(konfiguration::kennung))
      innen.zoom = zoom_laden(*ordner);
    innen.zoom_geladen = true;
  }
  g_signal_connect_after(f.fenster, "key-press-event", G_CALLBACK(taste), &f);
  g_signal_connect(f.ansicht, "scroll-event", G_CALLBACK(rad), &f);
  g_signal_connect(f.ansicht, "load-changed", G_CALLBACK(geladen), &f);
}

}  // namespace orvel::host::gtk
