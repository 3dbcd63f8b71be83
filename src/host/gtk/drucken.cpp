// Printing as in a browser: Ctrl+P (once the page has left it alone) and
// the page's own window.print() open the system's print dialog; print()
// returns when it closes, and printing to a file offers the Download folder
// and the page's title, not the process's working folder.
#include "host/gtk/innen.h"
#include "host/xdg_ordner.h"

namespace orvel::host::gtk {
namespace {

// A file name from the page's title: no folder separators, not empty.
std::string datei_name(const char* titel) {
  std::string name = titel && *titel ? titel : "Seite";
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  if (name == "." || name == "..") name = "Seite";
  return name;
}

void dialog_zeigen(Fenster& f, WebKitPrintOperation* druck) {
  GtkPrintSettings* einstellungen = gtk_print_settings_new();
  if (const auto ordner = f.innen->selbst->download_ordner()) {
    const std::string pfad =
        (*ordner / (datei_name(webkit_web_view_get_title(f.ansicht)) + ".pdf")).string();
    if (gchar* uri = g_filename_to_uri(pfad.c_str(), nullptr, nullptr)) {
      gtk_print_settings_set(einstellungen, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
    }
  }
  webkit_print_operation_set_print_settings(druck, einstellungen);
  g_object_unref(einstellungen);
  // Modal: the page waits in print() until the user is done.
  webkit_print_operation_run_dialog(druck, GTK_WINDOW(f.fenster));
}

gboolean seite_druckt(WebKitWebView*, WebKitPrintOperation* druck, gpointer daten) {
  dialog_zeigen(*static_cast<Fenster*>(daten), druck);
  return TRUE;
}

gboolean taste(GtkWidget*, GdkEventKey* e, gpointer daten) {
  constexpr auto mods = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK;
  if ((e->state & mods) != GDK_CONTROL_MASK || (e->keyval != GDK_KEY_p && e->keyval != GDK_KEY_P))
    return FALSE;
  auto& f = *static_cast<Fenster*>(daten);
  WebKitPrintOperation* druck = webkit_print_operation_new(f.ansicht);
  dialog_zeigen(f, druck);
  g_object_unref(druck);
  return TRUE;
}

}  // namespace

void drucken_verbinden(Fenster& f) {
  g_signal_connect(f.ansicht, "print", G_CALLBACK(seite_druckt), &f);
  g_signal_connect_after(f.fenster, "key-press-event", G_CALLBACK(taste), &f);
}

}  // namespace orvel::host::gtk
