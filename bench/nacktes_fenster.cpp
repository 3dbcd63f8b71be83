// The floor for the start-up benchmark: a bare WebKitGTK window on the same
// built-in page, served the same way, with nothing of the shell around it.
//   nacktes-fenster [<marker file>] [<url> <certificate.pem>]
// Writes one line to the marker file when the page has loaded. With a URL
// it loads that instead, trusting the certificate for its host and for every
// host the demo shell trusts it for: the dashboard's frame from another host
// loads here as it does in the shell (the built-in page's URL loads it with
// the same trust).
#include <konfiguration.h>
#include <startseite.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

const char* marke = nullptr;

void seite(WebKitURISchemeRequest* anfrage, gpointer) {
  const auto& s = orvel::eingebettet::startseite;
  GInputStream* strom =
      g_memory_input_stream_new_from_data(s.data(), static_cast<gssize>(s.size()), nullptr);
  WebKitURISchemeResponse* antwort =
      webkit_uri_scheme_response_new(strom, static_cast<gint64>(s.size()));
  webkit_uri_scheme_response_set_content_type(antwort, "text/html; charset=utf-8");
  webkit_uri_scheme_request_finish_with_response(anfrage, antwort);
  g_object_unref(antwort);
  g_object_unref(strom);
}

void geladen(WebKitWebView*, WebKitLoadEvent e, gpointer) {
  if (e != WEBKIT_LOAD_FINISHED || !marke) return;
  if (FILE* f = std::fopen(marke, "a")) {
    std::fputs("fertig\n", f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  marke = argc > 1 ? argv[1] : nullptr;
  const char* url = argc > 3 ? argv[2] : "orvel://localhost/index.html";
  gtk_init(&argc, &argv);
  WebKitWebContext* kontext = webkit_web_context_get_default();
  if (argc > 3) {
    if (GTlsCertificate* zertifikat = g_tls_certificate_new_from_file(argv[3], nullptr)) {
      GUri* teile = g_uri_parse(url, G_URI_FLAGS_NONE, nullptr);
      if (teile && g_uri_get_host(teile))
        webkit_web_context_allow_tls_certificate_for_host(kontext, zertifikat,
                                                          g_uri_get_host(teile));
      if (teile) g_uri_unref(teile);
      for (std::string_view host : orvel::konfiguration::test_zertifikat_hosts)
        webkit_web_context_allow_tls_certificate_for_host(kontext, zertifikat,
                                                          std::string(host).c_str());
      g_object_unref(zertifikat);
    }
  }
  webkit_web_context_register_uri_scheme(kontext, "orvel", seite, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(kontext), "orvel");
  GtkWidget* fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(fenster), "Orvel Dashboard");
  gtk_window_set_default_size(GTK_WINDOW(fenster), 1280, 800);
  GtkWidget* ansicht = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(fenster), ansicht);
  g_signal_connect(ansicht, "load-changed", G_CALLBACK(geladen), nullptr);
  g_signal_connect(fenster, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(ansicht), url);
  gtk_widget_show_all(fenster);
  gtk_main();
}
