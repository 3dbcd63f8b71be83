// What a page asks of the machine, on Linux: the engine refuses every
// request nobody answers, notifications and the location included. Here
// each is decided by host/erlaubnis.h; the ones the user decides are asked
// in a strip above the page, in German, naming the company's host, with
// "Zulassen" and "Ablehnen". A question still open when the page goes is
// refused.
#include "host/erlaubnis.h"

#include "host/gtk/innen.h"

namespace orvel::host::gtk {
namespace {

constexpr int zulassen = 1, ablehnen = 2;

Recht recht_von(WebKitPermissionRequest* anfrage) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(anfrage)) return Recht::benachrichtigung;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(anfrage)) return Recht::standort;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(anfrage)) return Recht::zwischenablage;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(anfrage)) {
    auto* medien = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(anfrage);
    const bool ton = webkit_user_media_permission_is_for_audio_device(medien);
    const bool bild = webkit_user_media_permission_is_for_video_device(medien);
    if (ton && bild) return Recht::kamera_und_mikrofon;
    if (bild) return Recht::kamera;
    if (ton) return Recht::mikrofon;
  }
  return Recht::anderes;
}

void beantworten(Fenster& f, bool ja) {
  GPtr<WebKitPermissionRequest> anfrage(std::exchange(f.frage, nullptr));
  gtk_widget_hide(f.frage_leiste);
  if (!anfrage) return;
  if (ja)
    webkit_permission_request_allow(anfrage.get());
  else
    webkit_permission_request_deny(anfrage.get());
  gtk_widget_grab_focus(GTK_WIDGET(f.ansicht));
}

gboolean angefragt(WebKitWebView* ansicht, WebKitPermissionRequest* anfrage, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  const char* uri = webkit_web_view_get_uri(ansicht);
  const std::string seite = uri ? uri : "";
  const Recht recht = recht_von(anfrage);
  // The engine names no frame: a frame of another origin is held back by
  // the engine's permissions policy before it gets here.
  switch (erlaubnis(recht, seite, false)) {
    case Entscheid::erlauben:
      webkit_permission_request_allow(anfrage);
      return TRUE;
    case Entscheid::ablehnen:
      webkit_permission_request_deny(anfrage);
      return TRUE;
    case Entscheid::engine:
      return FALSE;
    case Entscheid::fragen:
      break;
  }
  // One question at a time: the one before is refused.
  if (f.frage) beantworten(f, false);
  f.frage = WEBKIT_PERMISSION_REQUEST(g_object_ref(anfrage));
  gtk_label_set_text(GTK_LABEL(f.frage_text), erlaubnis_frage(recht, seite).c_str());
  gtk_widget_show(f.frage_leiste);
  gtk_widget_grab_focus(f.frage_knopf);
  return TRUE;
}

}  // namespace

GtkWidget* erlaubnis_verbinden(Fenster& f, GtkWidget* seite) {
  f.frage_leiste = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(f.frage_leiste), GTK_MESSAGE_QUESTION);
  f.frage_knopf = gtk_info_bar_add_button(GTK_INFO_BAR(f.frage_leiste),
                                          std::string(zulassen_text).c_str(), zulassen);
  gtk_info_bar_add_button(GTK_INFO_BAR(f.frage_leiste), std::string(ablehnen_text).c_str(),
                          ablehnen);
  f.frage_text = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(f.frage_text), TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(f.frage_leiste))),
                    f.frage_text);
  gtk_widget_show(f.frage_text);
  atk_object_set_name(gtk_widget_get_accessible(f.frage_leiste), "Frage der Seite");
  gtk_widget_set_no_show_all(f.frage_leiste, TRUE);
  g_signal_connect(f.frage_leiste, "response",
                   G_CALLBACK(+[](GtkInfoBar*, int antwort, gpointer d) {
                     beantworten(*static_cast<Fenster*>(d), antwort == zulassen);
                   }),
                   &f);
  g_signal_connect(f.ansicht, "permission-request", G_CALLBACK(angefragt), &f);
  g_signal_connect(f.ansicht, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
                     auto& f = *static_cast<Fenster*>(d);
                     if (e == WEBKIT_LOAD_COMMITTED && f.frage) beantworten(f, false);
                   }),
                   &f);

  GtkWidget* spalte = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(spalte), f.frage_leiste, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(spalte), seite, TRUE, TRUE, 0);
  return spalte;
}

}  // namespace orvel::host::gtk
