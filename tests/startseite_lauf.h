// The start page in the engine, in an offscreen window of its own, for the
// tests that look at it there.
#pragma once

#include <gtk/gtk.h>
#include <startseite.h>
#include <webkit2/webkit2.h>

#include <string>

// Loads the start page into `ansicht` as if from `adresse` and runs the
// main loop until `schleife` quits, or `sekunden` have passed.
inline void startseite_laufen(WebKitWebView* ansicht, GMainLoop* schleife,
                              const std::string& adresse, int sekunden) {
  GtkWidget* fenster = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(fenster), 1280, 800);
  gtk_container_add(GTK_CONTAINER(fenster), GTK_WIDGET(ansicht));
  gtk_widget_show_all(fenster);
  const std::string seite(orvel::eingebettet::startseite);
  webkit_web_view_load_html(ansicht, seite.c_str(), adresse.c_str());
  const guint uhr = g_timeout_add_seconds(
      static_cast<guint>(sekunden),
      +[](gpointer d) {
        g_main_loop_quit(static_cast<GMainLoop*>(d));
        return G_SOURCE_REMOVE;
      },
      schleife);
  g_main_loop_run(schleife);
  g_source_remove(uhr);
  gtk_widget_destroy(fenster);
}
