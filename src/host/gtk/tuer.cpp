// The scripts every top-level document gets, and the door through which a
// page's call reaches the shell.
//
// WebKitGTK's script-message signal names no sender, so the handler lives in
// an isolated world whose script is injected only into top-level documents of
// the permitted origins: a foreign top page never gets it, and a foreign
// iframe can neither reach that world nor dispatch events on its parent's
// document. The page's own world only gets __ORVEL_HOST__, which talks to the
// door through DOM events. The host then checks the grants once more against
// the page the view shows.
#include <konfiguration.h>
#include <oeffner_klick.h>
#include <seiten_api.h>
#include <tuer.h>

#include <nlohmann/json.hpp>

#include "host/aufruf.h"
#include "host/berechtigung.h"
#include "host/gtk/innen.h"
#include "host/gtk/ui_thread.h"

namespace orvel::host::gtk {
namespace {

using json = nlohmann::json;
constexpr const char* welt = "orvel-tuer";
constexpr const char* kanal = "orvel";

struct Aufruf {
  Anwendung::Innen* innen;
  std::string label;
};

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
  Rueckweg(WebKitScriptMessageReply* antwort, JSCContext* kontext)
      : antwort_(webkit_script_message_reply_ref(antwort)),
        kontext_(JSC_CONTEXT(g_object_ref(kontext))) {}
  Rueckweg(const Rueckweg&) = delete;
  ~Rueckweg() {
    // The last holder may be a worker thread; WebKit's objects are let go
    // on the UI thread.
    im_ui_thread([antwort = antwort_, kontext = kontext_] {
      webkit_script_message_reply_unref(antwort);
      g_object_unref(kontext);
    });
  }

  static void senden(std::shared_ptr<Rueckweg> weg, std::expected<std::string, std::string> e) {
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

std::string seiten_url(Anwendung::Innen& innen, const std::string& label) {
  const auto it = innen.fenster.find(label);
  if (it == innen.fenster.end()) return {};
  const char* uri = webkit_web_view_get_uri(it->second.ansicht);
  return uri ? uri : "";
}

gboolean nachricht(WebKitUserContentManager*, JSCValue* wert, WebKitScriptMessageReply* antwort,
                   gpointer daten) {
  auto* aufruf = static_cast<Aufruf*>(daten);
  auto& innen = *aufruf->innen;
  auto weg = std::make_shared<Rueckweg>(antwort, jsc_value_get_context(wert));

  std::string text;
  if (jsc_value_is_string(wert)) {
    char* roh = jsc_value_to_string(wert);
    text = roh;
    g_free(roh);
  }
  aufruf_annehmen(
      *innen.selbst, innen.befehle, aufruf->label, seiten_url(innen, aufruf->label), text,
      [weg](std::expected<std::string, std::string> e) { Rueckweg::senden(weg, std::move(e)); });
  return TRUE;
}

}  // namespace

GPtr<WebKitUserContentManager> inhalte_bauen(Anwendung::Innen& innen, const std::string& label,
                                             const std::string& init_skript) {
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
  skript(eingebettet::tuer, welt, liste.data());
  skript(eingebettet::seiten_api, nullptr, liste.data());
  skript(eingebettet::oeffner_klick, nullptr, liste.data());
  skript(init_skript, nullptr, nullptr);

  webkit_user_content_manager_register_script_message_handler_with_reply(inhalte.get(), kanal,
                                                                         welt);
  const std::string signal = std::string("script-message-with-reply-received::") + kanal;
  g_signal_connect_data(
      inhalte.get(), signal.c_str(), G_CALLBACK(nachricht), new Aufruf{&innen, label},
      [](gpointer d, GClosure*) { delete static_cast<Aufruf*>(d); }, GConnectFlags(0));
  return inhalte;
}

}  // namespace orvel::host::gtk
