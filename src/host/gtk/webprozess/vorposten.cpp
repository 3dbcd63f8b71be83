// Runs inside the engine's web processes. It carries the door's calls to the
// window (bote.cpp). It stops a main-frame request the window may not show
// before it leaves, and tells the window about every main-frame request it
// sees.
//
// The engine's navigation decision in the window's process does not say
// which frame navigates, and its response decision comes after the request
// (a form's data included) has been sent. Here, at the moment a request is
// about to be sent, the page's address already names the main frame's new
// document: a request for exactly that address, or a redirect away from it,
// is the main frame's own. An iframe's request names another address and
// passes untouched, so a map or a video inside a dashboard page keeps
// working.
//
// The rule is the window's own rule, compiled in: the web process cannot
// wait for the window's answer before the request leaves.
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <string_view>

#include "host/gtk/webprozess/bote.h"
#include "host/gtk/webprozess/vorposten_nachricht.h"
#include "regeln/regeln.h"

namespace {

bool gleich(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

gboolean anfrage(WebKitWebPage* seite, WebKitURIRequest* anfrage, WebKitURIResponse* umgeleitet,
                 gpointer) {
  const char* ziel = webkit_uri_request_get_uri(anfrage);
  const char* haupt = webkit_web_page_get_uri(seite);
  const bool hauptrahmen =
      gleich(ziel, haupt) || (umgeleitet && gleich(webkit_uri_response_get_uri(umgeleitet), haupt));
  if (!hauptrahmen || !ziel) return FALSE;

  GVariant* inhalt = g_variant_new("(sb)", ziel, umgeleitet != nullptr);
  webkit_web_page_send_message_to_view(seite,
                                       webkit_user_message_new(orvel::vorposten::nachricht, inhalt),
                                       nullptr, nullptr, nullptr);
  // Cancelling the request would commit an empty document in place of the
  // page. An address of no scheme the engine knows fails the load before
  // anything is sent, and the page stays as it was.
  if (!orvel::regeln::bleibt_in_app(ziel))
    webkit_uri_request_set_uri(anfrage, orvel::vorposten::nirgendwo);
  return FALSE;
}

void seite_erstellt(WebKitWebExtension*, WebKitWebPage* seite, gpointer) {
  g_signal_connect(seite, "send-request", G_CALLBACK(anfrage), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* erweiterung) {
  g_signal_connect(erweiterung, "page-created", G_CALLBACK(seite_erstellt), nullptr);
  orvel::vorposten::bote_einrichten(erweiterung);
}
