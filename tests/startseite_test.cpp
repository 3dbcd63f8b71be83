// The start page as the engine runs it, under each address it is shown at:
// the Linux window's own scheme, the Windows web view's
// https://orvel.localhost/, and a company page's address when it stands in
// for a page that could not load. A page API of the test's answers its calls.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <konfiguration.h>
#include <startseite.h>
#include <webkit2/webkit2.h>

#include "startseite_lauf.h"

#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

struct Lauf {
  GMainLoop* schleife = g_main_loop_new(nullptr, FALSE);
  WebKitWebView* ansicht = nullptr;
  json ergebnis;
};

gboolean lesen(gpointer daten) {
  auto* lauf = static_cast<Lauf*>(daten);
  webkit_web_view_evaluate_javascript(
      lauf->ansicht,
      "JSON.stringify({teil: ['verbinden', 'offline', 'wahl'].filter(function (id) {"
      "  return !document.getElementById(id).hidden; }),"
      " adresse: document.querySelector('#offline [data-adresse]').textContent,"
      " gleich: window.gleichGezeichnet})",
      -1, nullptr, nullptr, nullptr,
      +[](GObject* quelle, GAsyncResult* antwort, gpointer d) {
        auto* lauf = static_cast<Lauf*>(d);
        if (JSCValue* wert = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(quelle),
                                                                        antwort, nullptr)) {
          gchar* text = jsc_value_to_string(wert);
          lauf->ergebnis = json::parse(text);
          g_free(text);
          g_object_unref(wert);
        }
        g_main_loop_quit(lauf->schleife);
      },
      lauf);
  return G_SOURCE_REMOVE;
}

// The start page at `adresse`, start_modus answering `modus`: what it shows
// once settled.
json zeigen(const std::string& adresse, const json& modus) {
  Lauf lauf;
  WebKitUserContentManager* inhalte = webkit_user_content_manager_new();
  const std::string api =
      "window.__ORVEL_HOST__ = {invoke: function (cmd) { return cmd === 'start_modus' ? "
      "Promise.resolve(" +
      modus.dump() + ") : Promise.reject('nein'); }};";
  WebKitUserScript* skript =
      webkit_user_script_new(api.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(inhalte, skript);
  webkit_user_script_unref(skript);
  lauf.ansicht = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(inhalte));
  g_object_unref(inhalte);
  g_signal_connect(lauf.ansicht, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent ereignis, gpointer d) {
                     if (ereignis != WEBKIT_LOAD_FINISHED) return;
                     // Whether the page was drawn as soon as it had loaded.
                     auto* l = static_cast<Lauf*>(d);
                     webkit_web_view_evaluate_javascript(
                         l->ansicht,
                         "window.gleichGezeichnet ="
                         " !document.documentElement.classList.contains('wartet')",
                         -1, nullptr, nullptr, nullptr, nullptr, nullptr);
                     g_timeout_add(500, lesen, d);
                   }),
                   &lauf);
  startseite_laufen(lauf.ansicht, lauf.schleife, adresse, 20);
  g_main_loop_unref(lauf.schleife);
  return lauf.ergebnis;
}

TEST(Startseite, ZeigtJeNachAdresseDasRichtige) {
  const std::string basis(orvel::konfiguration::basis_domain);
  const std::string firma = "https://acme." + basis;
  struct Fall {
    std::string adresse;
    json modus;
    std::string teil, zeile;
  };
  for (const Fall& fall : std::initializer_list<Fall>{
           // The first start, on both systems: the form.
           {"orvel://localhost/index.html", {{"url", nullptr}}, "wahl", ""},
           {"https://orvel.localhost/index.html", {{"url", nullptr}}, "wahl", ""},
           // Another company asked for, on Windows: the form again.
           {"https://orvel.localhost/index.html", {{"url", firma}, {"wechsel", true}}, "wahl", ""},
           // In the place of a company page that could not load: no
           // connection, under that page's address.
           {firma + "/berichte?monat=3",
            {{"url", firma}},
            "offline",
            "acme." + basis + "/berichte?monat=3"},
           // The same on Windows, the address after the "#"; a foreign one
           // there is not taken up.
           {"https://orvel.localhost/index.html#" + firma + "/weg",
            {{"url", firma}},
            "offline",
            "acme." + basis + "/weg"},
           {"https://orvel.localhost/index.html#https://www.fremd.localhost/",
            {{"url", nullptr}},
            "wahl",
            ""},
       }) {
    SCOPED_TRACE(fall.adresse + " " + fall.modus.dump());
    const json wert = zeigen(fall.adresse, fall.modus);
    ASSERT_TRUE(wert.is_object()) << "die Seite kam nicht zur Ruhe";
    EXPECT_EQ(wert["teil"], json::array({fall.teil}));
    // The form and "no connection" are drawn at once; only connecting
    // waits a moment for the dashboard.
    EXPECT_EQ(wert["gleich"], true);
    if (!fall.zeile.empty()) {
      EXPECT_EQ(wert["adresse"], fall.zeile);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
