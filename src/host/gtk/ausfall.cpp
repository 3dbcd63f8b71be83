// A crashed or hung page in the GTK window. The engine leaves a killed web
// process's last frame on screen and does nothing more until something is
// loaded again; a hung one it only reports. The window reloads a crashed
// page, and says so with the way back when it crashes again soon or hangs.
#include <utility>

#include "host/gtk/innen.h"

namespace orvel::host::gtk {
namespace {

void neu_laden(Fenster& f) {
  const char* uri = webkit_web_view_get_uri(f.ansicht);
  const std::string ziel = uri && *uri ? uri : f.plan.inhalt;
  webkit_web_view_load_uri(f.ansicht, ziel.c_str());
}

void zeigen(Fenster& f, std::string_view text) {
  gtk_label_set_text(GTK_LABEL(f.hinweis_text), std::string(text).c_str());
  gtk_widget_show(f.hinweis);
  gtk_info_bar_set_revealed(GTK_INFO_BAR(f.hinweis), TRUE);
  // Keys go to the way back: a dead or hung page takes none.
  gtk_widget_grab_focus(f.knopf);
}

void verbergen(Fenster& f) {
  f.haengt = false;
  gtk_widget_hide(f.hinweis);
  gtk_widget_grab_focus(GTK_WIDGET(f.ansicht));
}

void handeln(Fenster& f, Ausfallart art) {
  switch (f.waechter.melden(art, std::chrono::steady_clock::now())) {
    case Massnahme::nichts:
      return;
    case Massnahme::neu_laden:
    case Massnahme::neu_aufbauen:
      neu_laden(f);
      return;
    case Massnahme::haengt_zeigen:
      f.haengt = true;
      zeigen(f, haengt_text);
      return;
    case Massnahme::aufgeben:
      f.haengt = false;
      zeigen(f, aufgegeben_text);
      return;
  }
}

void beendet(WebKitWebView*, WebKitWebProcessTerminationReason grund, gpointer daten) {
  // Ended by the program itself: nothing failed.
  if (grund == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  handeln(*static_cast<Fenster*>(daten), Ausfallart::seite_beendet);
}

void antwortet(GObject*, GParamSpec*, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  if (!webkit_web_view_get_is_web_process_responsive(f.ansicht)) {
    handeln(f, Ausfallart::seite_haengt);
  } else if (f.haengt) {
    // It answers again: the notice has nothing more to say.
    verbergen(f);
  }
}

void geklickt(GtkInfoBar*, gint, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  verbergen(f);
  f.waechter.vergessen();
  neu_laden(f);
}

void geladen(WebKitWebView*, WebKitLoadEvent ereignis, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  if (ereignis == WEBKIT_LOAD_FINISHED && gtk_widget_get_visible(f.hinweis) && !f.haengt)
    verbergen(f);
}

}  // namespace

GtkWidget* ausfall_verbinden(Fenster& f, GtkWidget* seite) {
  f.hinweis = gtk_info_bar_new();
  GtkWidget* knopf =
      gtk_info_bar_add_button(GTK_INFO_BAR(f.hinweis), std::string(neu_laden_text).c_str(), 1);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(f.hinweis), GTK_MESSAGE_WARNING);
  f.hinweis_text = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(f.hinweis_text), TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(f.hinweis))),
                    f.hinweis_text);
  gtk_widget_show(f.hinweis_text);
  atk_object_set_name(gtk_widget_get_accessible(f.hinweis), "Hinweis zur Anzeige");
  // Shown only when there is something to say, whatever shows the window.
  gtk_widget_set_no_show_all(f.hinweis, TRUE);
  f.knopf = knopf;
  g_signal_connect(f.hinweis, "response", G_CALLBACK(geklickt), &f);

  g_signal_connect(f.ansicht, "web-process-terminated", G_CALLBACK(beendet), &f);
  g_signal_connect(f.ansicht, "notify::is-web-process-responsive", G_CALLBACK(antwortet), &f);
  g_signal_connect(f.ansicht, "load-changed", G_CALLBACK(geladen), &f);

  GtkWidget* spalte = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(spalte), f.hinweis, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(spalte), seite, TRUE, TRUE, 0);
  return spalte;
}

}  // namespace orvel::host::gtk
