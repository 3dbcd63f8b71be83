// The door's carrier. A page's call travels to the window as a user message
// rather than as a script message: a script message and its reply are script
// values, for which the window would start a JavaScript engine of its own, on
// its UI thread, at the start page's first call, and keep it for good.
//
// Only the door's isolated world gets the carrier, and there only in main
// frames. The door's script is injected into permitted top-level documents
// only, and the window checks the grants once more against the page it
// shows.
#include "host/gtk/webprozess/bote.h"

#include <memory>

#include "host/gtk/webprozess/vorposten_nachricht.h"

namespace orvel::vorposten {
namespace {

WebKitWebExtension* erweiterung_ = nullptr;

// The call's promise, until the window answers.
struct Zusage {
  JSCValue* erfuellen;
  JSCValue* ablehnen;
  ~Zusage() {
    g_object_unref(erfuellen);
    g_object_unref(ablehnen);
  }
};

void aufrufen(JSCValue* funktion, const char* text) {
  if (JSCValue* r = jsc_value_function_call(funktion, G_TYPE_STRING, text, G_TYPE_NONE))
    g_object_unref(r);
}

void beantwortet(GObject* quelle, GAsyncResult* ergebnis, gpointer daten) {
  const std::unique_ptr<Zusage> zusage(static_cast<Zusage*>(daten));
  GError* fehler = nullptr;
  WebKitUserMessage* antwort =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(quelle), ergebnis, &fehler);
  GVariant* inhalt = antwort ? webkit_user_message_get_parameters(antwort) : nullptr;
  if (inhalt && g_variant_is_of_type(inhalt, G_VARIANT_TYPE("(s)"))) {
    const char* text = nullptr;
    g_variant_get(inhalt, "(&s)", &text);
    aufrufen(zusage->erfuellen, text);
  } else {
    aufrufen(zusage->ablehnen, fehler ? fehler->message : "Das Fenster hat nicht geantwortet.");
  }
  if (antwort) g_object_unref(antwort);
  if (fehler) g_error_free(fehler);
}

// The carrier: (JSON text, resolve, reject). The page is looked up by its id
// at each call, so a carrier outliving its page does nothing.
void tragen(const char* text, JSCValue* erfuellen, JSCValue* ablehnen, gpointer daten) {
  if (!jsc_value_is_function(erfuellen) || !jsc_value_is_function(ablehnen)) return;
  WebKitWebPage* seite = webkit_web_extension_get_page(erweiterung_, *static_cast<guint64*>(daten));
  if (!seite || !text || !g_utf8_validate(text, -1, nullptr)) {
    aufrufen(ablehnen, "Ungültiger Aufruf.");
    return;
  }
  auto* zusage = new Zusage{JSC_VALUE(g_object_ref(erfuellen)), JSC_VALUE(g_object_ref(ablehnen))};
  webkit_web_page_send_message_to_view(seite,
                                       webkit_user_message_new(aufruf, g_variant_new("(s)", text)),
                                       nullptr, beantwortet, zusage);
}

void fenster_geleert(WebKitScriptWorld* welt, WebKitWebPage* seite, WebKitFrame* rahmen, gpointer) {
  if (!webkit_frame_is_main_frame(rahmen)) return;
  JSCContext* kontext = webkit_frame_get_js_context_for_script_world(rahmen, welt);
  JSCValue* funktion = jsc_value_new_function(
      kontext, bote, G_CALLBACK(tragen), new guint64(webkit_web_page_get_id(seite)),
      +[](gpointer id) { delete static_cast<guint64*>(id); }, G_TYPE_NONE, 3, G_TYPE_STRING,
      JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_context_set_value(kontext, bote, funktion);
  g_object_unref(funktion);
  g_object_unref(kontext);
}

}  // namespace

void bote_einrichten(WebKitWebExtension* erweiterung) {
  erweiterung_ = erweiterung;
  // The world the door's user script names: the engine finds it by name and
  // uses this one. It lives as long as the process.
  WebKitScriptWorld* welt = webkit_script_world_new_with_name(tuer_welt);
  g_signal_connect(welt, "window-object-cleared", G_CALLBACK(fenster_geleert), nullptr);
}

}  // namespace orvel::vorposten
