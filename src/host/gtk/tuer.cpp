// The scripts every top-level document gets, and the door through which a
// page's call reaches the shell.
//
// The engine names no sender for what a page's script says, so the door
// lives in an isolated world whose script is injected only into top-level
// documents of the permitted origins: a foreign top page never gets it, and
// a foreign iframe can neither reach that world nor dispatch events on its
// parent's document. In that world the web processes' outpost gives the
// door its carrier (webprozess/bote.cpp), which brings a call here as a user
// message. The page's own world only gets __ORVEL_HOST__, which talks to the
// door through DOM events. The host then checks the grants once more against
// the page the view shows.
#include <konfiguration.h>
#include <oeffner_klick.h>
#include <seiten_api.h>
#include <tuer.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "host/aufruf.h"
#include "host/berechtigung.h"
#include "host/gtk/innen.h"
#include "host/gtk/ui_thread.h"
#include "host/gtk/webprozess/vorposten_nachricht.h"

namespace orvel::host::gtk {
namespace {

using json = nlohmann::json;

// The allow list of the engine: every origin some grant names.
std::vector<std::string> erlaubte_muster() {
  std::vector<std::string> muster;
  for (const auto& freigabe : konfiguration::freigaben)
    for (auto ursprung : freigabe.urspruenge) muster.push_back(std::string(ursprung) + "/*");
  return muster;
}

// Answers a page's call exactly once, on the UI thread, whichever thread the
// answer comes from.
class Rueckweg {
 public:
  explicit Rueckweg(WebKitUserMessage* botschaft)
      : botschaft_(WEBKIT_USER_MESSAGE(g_object_ref(botschaft))) {}
  Rueckweg(const Rueckweg&) = delete;
  ~Rueckweg() {
    // The last holder may be a worker thread; WebKit's objects are let go
    // on the UI thread.
    im_ui_thread([botschaft = botschaft_] { g_object_unref(botschaft); });
  }

  static void senden(std::shared_ptr<Rueckweg> weg, std::expected<std::string, std::string> e) {
    json text = e ? json{{"ok", true}, {"wert", *e}} : json{{"ok", false}, {"fehler", e.error()}};
    im_ui_thread(
        [weg = std::move(weg), t = text.dump(-1, ' ', false, json::error_handler_t::replace)] {
          webkit_user_message_send_reply(
              weg->botschaft_,
              webkit_user_message_new(vorposten::aufruf, g_variant_new("(s)", t.c_str())));
        });
  }

 private:
  WebKitUserMessage* botschaft_;
};

gboolean aufruf_empfangen(WebKitWebView* ansicht, WebKitUserMessage* botschaft, gpointer daten) {
  if (std::strcmp(webkit_user_message_get_name(botschaft), vorposten::aufruf) != 0) return FALSE;
  auto& f = *static_cast<Fenster*>(daten);
  GVariant* inhalt = webkit_user_message_get_parameters(botschaft);
  const char* text = "";
  if (inhalt && g_variant_is_of_type(inhalt, G_VARIANT_TYPE("(s)")))
    g_variant_get(inhalt, "(&s)", &text);
  const char* uri = webkit_web_view_get_uri(ansicht);
  auto weg = std::make_shared<Rueckweg>(botschaft);
  aufruf_annehmen(
      *f.innen->selbst, f.innen->befehle, f.label, uri ? uri : "", text,
      [weg](std::expected<std::string, std::string> e) { Rueckweg::senden(weg, std::move(e)); });
  return TRUE;
}

// The same call through the door's script message handler, where no outpost
// carries it (kontext.cpp): the reply is a script value of the page's
// context, made on the UI thread.
class Ersatzweg {
 public:
  explicit Ersatzweg(WebKitScriptMessageReply* antwort, JSCContext* kontext)
      : antwort_(webkit_script_message_reply_ref(antwort)),
        kontext_(JSC_CONTEXT(g_object_ref(kontext))) {}
  Ersatzweg(const Ersatzweg&) = delete;
  ~Ersatzweg() {
    im_ui_thread([antwort = antwort_, kontext = kontext_] {
      webkit_script_message_reply_unref(antwort);
      g_object_unref(kontext);
    });
  }

  static void senden(std::shared_ptr<Ersatzweg> weg, std::expected<std::string, std::string> e) {
    json text = e ? json{{"ok", true}, {"wert", *e}} : json{{"ok", false}, {"fehler", e.error()}};
    im_ui_thread(
        [weg = std::move(weg), t = text.dump(-1, ' ', false, json::error_handler_t::replace)] {
          GPtr<JSCValue> wert(jsc_value_new_string(weg->kontext_, t.c_str()));
          webkit_script_message_reply_return_value(weg->antwort_, wert.get());
        });
  }

 private:
  WebKitScriptMessageReply* antwort_;
  JSCContext* kontext_;
};

gboolean ersatz_empfangen(WebKitUserContentManager*, JSCValue* wert,
                          WebKitScriptMessageReply* antwort, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  if (!jsc_value_is_string(wert)) {
    webkit_script_message_reply_return_error_message(antwort, "Ungültiger Aufruf.");
    return TRUE;
  }
  gchar* text = jsc_value_to_string(wert);
  const char* uri = webkit_web_view_get_uri(f.ansicht);
  auto weg = std::make_shared<Ersatzweg>(antwort, jsc_value_get_context(wert));
  aufruf_annehmen(
      *f.innen->selbst, f.innen->befehle, f.label, uri ? uri : "", text ? text : "",
      [weg](std::expected<std::string, std::string> e) { Ersatzweg::senden(weg, std::move(e)); });
  g_free(text);
  return TRUE;
}

// The name tuer.js looks for.
constexpr const char* ersatz_name = "orvelTuer";

}  // namespace

GPtr<WebKitUserContentManager> inhalte_bauen(const std::string& init_skript) {
  GPtr<WebKitUserContentManager> inhalte(webkit_user_content_manager_new());

  const std::vector<std::string> muster = erlaubte_muster();
  std::vector<const char*> liste;
  for (const auto& m : muster) liste.push_back(m.c_str());
  liste.push_back(nullptr);

  const auto skript = [&](std::string_view quelle, const char* in_welt,
                          const char* const* erlaubt) {
    const std::string text(quelle);
    WebKitUserScript* s =
        in_welt
            ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, in_welt,
                                               erlaubt, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, erlaubt, nullptr);
    webkit_user_content_manager_add_script(inhalte.get(), s);
    webkit_user_script_unref(s);
  };
  // Order matters: the page API exists before the bridge script runs.
  skript(eingebettet::tuer, vorposten::tuer_welt, liste.data());
  skript(eingebettet::seiten_api, nullptr, liste.data());
  skript(eingebettet::oeffner_klick, nullptr, liste.data());
  skript(init_skript, nullptr, nullptr);

  return inhalte;
}

void tuer_verbinden(Fenster& f) {
  g_signal_connect(f.ansicht, "user-message-received", G_CALLBACK(aufruf_empfangen), &f);
  WebKitUserContentManager* inhalte = webkit_web_view_get_user_content_manager(f.ansicht);
  // In the door's world only: a handler in the page's world would answer
  // any frame, a foreign one too.
  webkit_user_content_manager_register_script_message_handler_with_reply(inhalte, ersatz_name,
                                                                         vorposten::tuer_welt);
  g_signal_connect(inhalte,
                   ("script-message-with-reply-received::" + std::string(ersatz_name)).c_str(),
                   G_CALLBACK(ersatz_empfangen), &f);
}

}  // namespace orvel::host::gtk
