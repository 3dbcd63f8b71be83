// Find in page for the GTK window, which the engine has only as a
// controller: a bar over the page's top right corner with the field, the
// count ("3 von 12"), back and next; Ctrl+F opens it, Enter and F3 go on,
// Shift with either goes back, Esc closes it and gives the page its focus.
#include "host/gtk/innen.h"
#include "host/suche.h"

namespace orvel::host::gtk {
namespace {

// The count and the search get the same limit and the same options, so the number shown and the
// matches stepped through follow the same rules.
constexpr guint hoechstens = 10000;
constexpr auto optionen =
    static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);

// An icon button has no text of its own, so the one string serves both as its name for a screen
// reader and as its tooltip.
void benennen(GtkWidget* w, const char* name) {
  atk_object_set_name(gtk_widget_get_accessible(w), name);
  gtk_widget_set_tooltip_text(w, name);
}

void zeigen(Fenster& f) {
  gtk_label_set_text(GTK_LABEL(f.such_zahl), such_anzeige(f.such).c_str());
}

WebKitFindController* controller(Fenster& f) {
  return webkit_web_view_get_find_controller(f.ansicht);
}

// Two places move in step here: the bar's own number through such_schritt and the engine's marked
// match. Both must go the same way, because the engine's report of a match names no position.
// Without a search term there is nothing to step through.
void schritt(Fenster& f, bool vor) {
  if (!f.such.gesucht) return;
  f.such = such_schritt(f.such, vor);
  if (vor)
    webkit_find_controller_search_next(controller(f));
  else
    webkit_find_controller_search_previous(controller(f));
  zeigen(f);
}

void oeffnen(Fenster& f) {
  // A hidden field cannot take the focus, so the bar is shown first. Selecting the whole text lets
  // typing replace the last term.
  gtk_widget_show(f.suchleiste);
  gtk_widget_grab_focus(f.such_feld);
  gtk_editable_select_region(GTK_EDITABLE(f.such_feld), 0, -1);
}

void schliessen(Fenster& f) {
  // Each committed load ends up here as well; without this check it would pull the focus to the
  // page even with the bar closed.
  if (!gtk_widget_get_visible(f.suchleiste)) return;
  gtk_widget_hide(f.suchleiste);
  webkit_find_controller_search_finish(controller(f));
  gtk_widget_grab_focus(GTK_WIDGET(f.ansicht));
}

// Starts over for each new text. Place 0 marks a search with no match reported yet: gefunden turns
// it into 1, and gezaehlt fills in the total whenever it arrives. An empty field ends the search
// and leaves gesucht false, so schritt does nothing.
void geaendert(GtkSearchEntry* feld, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  const std::string text = gtk_entry_get_text(GTK_ENTRY(feld));
  f.such = {!text.empty(), 0, 0};
  if (text.empty()) {
    webkit_find_controller_search_finish(controller(f));
  } else {
    // The search marks the first match; the count comes on its own.
    webkit_find_controller_count_matches(controller(f), text.c_str(), optionen, hoechstens);
    webkit_find_controller_search(controller(f), text.c_str(), optionen, hoechstens);
  }
  zeigen(f);
}

void gefunden(WebKitFindController*, guint, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  // The first report of a new search; steps keep their own place.
  if (f.such.aktuell == 0) f.such.aktuell = 1;
  zeigen(f);
}

void gezaehlt(WebKitFindController*, guint anzahl, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  f.such.treffer = anzahl;
  // Zero matches leave no place to stand on, even if an earlier report had set it to 1.
  if (anzahl == 0) f.such.aktuell = 0;
  zeigen(f);
}

void nicht_gefunden(WebKitFindController*, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  f.such.treffer = f.such.aktuell = 0;
  zeigen(f);
}

// A key answered with TRUE goes no further: Esc in the field closes the bar and does not reach the
// window's later Esc handler, which leaves fullscreen. F3 is passed on to fenster_taste.
gboolean feld_taste(GtkWidget*, GdkEventKey* e, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  if (e->keyval == GDK_KEY_Escape) {
    schliessen(f);
    return TRUE;
  }
  if (e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter) {
    schritt(f, !(e->state & GDK_SHIFT_MASK));
    return TRUE;
  }
  return FALSE;
}

// After the page: a page with a search of its own keeps Ctrl+F.
gboolean fenster_taste(GtkWidget*, GdkEventKey* e, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  const bool strg = e->state & GDK_CONTROL_MASK, alt = e->state & GDK_MOD1_MASK;
  // With Caps Lock on, Ctrl+F arrives as a capital F without Shift, hence both key values.
  if (strg && !alt && (e->keyval == GDK_KEY_f || e->keyval == GDK_KEY_F) &&
      !(e->state & GDK_SHIFT_MASK)) {
    oeffnen(f);
    return TRUE;
  }
  if (e->keyval == GDK_KEY_F3 && !strg && !alt) {
    // With the bar hidden or no term entered, F3 opens the bar instead of stepping.
    if (!gtk_widget_get_visible(f.suchleiste) || !f.such.gesucht)
      oeffnen(f);
    else
      schritt(f, !(e->state & GDK_SHIFT_MASK));
    return TRUE;
  }
  return FALSE;
}

GtkWidget* knopf(const char* symbol, const char* name, GCallback klick, Fenster& f) {
  GtkWidget* k = gtk_button_new_from_icon_name(symbol, GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(k), GTK_RELIEF_NONE);
  benennen(k, name);
  g_signal_connect(k, "clicked", klick, &f);
  return k;
}

}  // namespace

// Needs the window and the view to exist already, and f to keep its address, since the handlers
// hold a pointer to it. The view becomes the overlay's child, so the returned overlay is what
// belongs in the window.
GtkWidget* suchleiste_verbinden(Fenster& f) {
  GtkWidget* ueber = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(ueber), GTK_WIDGET(f.ansicht));

  f.such_feld = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(f.such_feld), "Auf der Seite suchen");
  gtk_entry_set_width_chars(GTK_ENTRY(f.such_feld), 24);
  benennen(f.such_feld, "Auf der Seite suchen");
  f.such_zahl = gtk_label_new(nullptr);
  // A minimum width, so that a count growing from "3 von 12" by a few digits does not shift the
  // buttons.
  gtk_label_set_width_chars(GTK_LABEL(f.such_zahl), 14);

  GtkWidget* leiste = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_style_context_add_class(gtk_widget_get_style_context(leiste), "background");
  gtk_style_context_add_class(gtk_widget_get_style_context(leiste), "frame");
  gtk_container_set_border_width(GTK_CONTAINER(leiste), 6);
  gtk_box_pack_start(GTK_BOX(leiste), f.such_feld, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(leiste), f.such_zahl, FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(leiste),
      knopf("go-up-symbolic", "Vorheriger Treffer",
            G_CALLBACK(+[](GtkButton*, gpointer d) { schritt(*static_cast<Fenster*>(d), false); }),
            f),
      FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(leiste),
      knopf("go-down-symbolic", "Nächster Treffer",
            G_CALLBACK(+[](GtkButton*, gpointer d) { schritt(*static_cast<Fenster*>(d), true); }),
            f),
      FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(leiste),
      knopf("window-close-symbolic", "Suche schließen",
            G_CALLBACK(+[](GtkButton*, gpointer d) { schliessen(*static_cast<Fenster*>(d)); }), f),
      FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(leiste), "Suche auf der Seite");
  // The default alignment would stretch the bar over the whole page.
  gtk_widget_set_halign(leiste, GTK_ALIGN_END);
  gtk_widget_set_valign(leiste, GTK_ALIGN_START);
  gtk_widget_set_margin_end(leiste, 16);
  gtk_widget_set_margin_top(leiste, 8);
  gtk_widget_show_all(leiste);
  // Shown only on Ctrl+F, whatever shows the window.
  gtk_widget_hide(leiste);
  // Must follow gtk_widget_show_all above, which would otherwise skip the bar and leave its
  // children hidden when oeffnen shows it.
  gtk_widget_set_no_show_all(leiste, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(ueber), leiste);
  f.suchleiste = leiste;

  g_signal_connect(f.such_feld, "search-changed", G_CALLBACK(geaendert), &f);
  g_signal_connect(f.such_feld, "key-press-event", G_CALLBACK(feld_taste), &f);
  WebKitFindController* fc = controller(f);
  g_signal_connect(fc, "found-text", G_CALLBACK(gefunden), &f);
  g_signal_connect(fc, "failed-to-find-text", G_CALLBACK(nicht_gefunden), &f);
  g_signal_connect(fc, "counted-matches", G_CALLBACK(gezaehlt), &f);
  g_signal_connect_after(f.fenster, "key-press-event", G_CALLBACK(fenster_taste), &f);
  // A new page is another text.
  g_signal_connect(f.ansicht, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
                     // Only a committed load replaces the text; one that is refused or becomes a
                     // download leaves the page and the bar as they are.
                     if (e == WEBKIT_LOAD_COMMITTED) schliessen(*static_cast<Fenster*>(d));
                   }),
                   &f);
  return ueber;
}

}  // namespace orvel::host::gtk
