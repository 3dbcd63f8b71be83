// The shell's own pages for everyone: axe-core (WCAG 2.2 AA) on every state
// of the start page and on the update bar, in light and in dark mode, in
// the engine the Linux window uses. ORVEL_AXE names axe.min.js (the set-up
// installs it from npm).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <konfiguration.h>
#include <startseite.h>
#include <webkit2/webkit2.h>

#include "startseite_lauf.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "shell/start.h"

namespace {

using nlohmann::json;

struct Lauf {
  GMainLoop* schleife = g_main_loop_new(nullptr, FALSE);
  WebKitWebView* ansicht = nullptr;
  std::string vorbereiten;
  json verstoesse;
  // The engine answered the call without a result, as it does when the web
  // process goes away under it.
  bool antwort_verloren = false;
  std::string vorfall;  // what the engine reported meanwhile
  bool geladen = false;
};

std::string axe_quelle() {
  const char* pfad = std::getenv("ORVEL_AXE");
  if (!pfad) return {};
  std::ifstream datei(pfad);
  std::stringstream text;
  text << datei.rdbuf();
  return text.str();
}

void pruefen(Lauf& lauf) {
  // Every rule of the levels up to WCAG 2.2 AA.
  const char* lauf_axe =
      "const ergebnis = await axe.run(document, {runOnly: {type: 'tag', values: "
      "['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa']}});"
      "return JSON.stringify(ergebnis.violations.map(function (v) {"
      "  return v.id + ': ' + v.nodes.map(function (n) { return n.target.join(' '); }).join(', ');"
      "}));";
  webkit_web_view_call_async_javascript_function(
      lauf.ansicht, lauf_axe, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* quelle, GAsyncResult* antwort, gpointer d) {
        auto* lauf = static_cast<Lauf*>(d);
        GError* fehler = nullptr;
        if (JSCValue* wert = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(quelle), antwort, &fehler)) {
          gchar* text = jsc_value_to_string(wert);
          lauf->verstoesse = json::parse(text, nullptr, false);
          g_free(text);
          g_object_unref(wert);
        } else {
          lauf->antwort_verloren = g_error_matches(fehler, WEBKIT_JAVASCRIPT_ERROR,
                                                   WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT);
          lauf->verstoesse = json::array(
              {std::string("axe lief nicht: ") + (fehler ? fehler->message : "?") + lauf->vorfall});
          g_clear_error(&fehler);
        }
        g_main_loop_quit(lauf->schleife);
      },
      &lauf);
}

struct Befund {
  json verstoesse;
  bool antwort_verloren;
};

// The page at `adresse` with start_modus answering `modus`, `vorbereiten`
// run once it has settled: what axe finds, and whether the engine lost the
// answer on the way.
Befund einmal_pruefen(const std::string& adresse, const json& modus, const std::string& vorbereiten,
                      bool dunkel) {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dunkel, nullptr);
  Lauf lauf;
  lauf.vorbereiten = vorbereiten;
  WebKitUserContentManager* inhalte = webkit_user_content_manager_new();
  // A page API whose start_modus answers as asked, and a probe that never
  // ends (the connecting state stays).
  const std::string api =
      "window.__ORVEL_HOST__ = {invoke: function (cmd) { return cmd === 'start_modus' ? "
      "Promise.resolve(" +
      modus.dump() +
      ") : Promise.reject('Diese Adresse gehört zu keiner Firma.'); }};"
      "window.fetch = function () { return new Promise(function () {}); };";
  const std::string bruecke = orvel::shell::bruecken_skript(orvel::konfiguration::version, "linux");
  const std::string axe = axe_quelle();
  for (const std::string* text : {&api, &bruecke, &axe}) {
    WebKitUserScript* skript =
        webkit_user_script_new(text->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               text == &axe ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END
                                            : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                               nullptr, nullptr);
    webkit_user_content_manager_add_script(inhalte, skript);
    webkit_user_script_unref(skript);
  }
  lauf.ansicht = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(inhalte));
  g_object_unref(inhalte);
  g_signal_connect(
      lauf.ansicht, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason grund, gpointer d) {
        static_cast<Lauf*>(d)->vorfall += grund == WEBKIT_WEB_PROCESS_CRASHED
                                              ? " (der Webprozess stürzte ab)"
                                              : " (der Webprozess wurde beendet)";
      }),
      &lauf);
  g_signal_connect(
      lauf.ansicht, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
        auto* lauf = static_cast<Lauf*>(d);
        // One check per page, however often the engine reports it loaded.
        if (e != WEBKIT_LOAD_FINISHED || std::exchange(lauf->geladen, true)) return;
        // The card has faded in; then the state is brought about, and
        // given its moment.
        g_timeout_add(
            700,
            +[](gpointer d) -> gboolean {
              auto* lauf = static_cast<Lauf*>(d);
              webkit_web_view_evaluate_javascript(lauf->ansicht, lauf->vorbereiten.c_str(), -1,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
              g_timeout_add(
                  600,
                  +[](gpointer d) -> gboolean {
                    pruefen(*static_cast<Lauf*>(d));
                    return G_SOURCE_REMOVE;
                  },
                  d);
              return G_SOURCE_REMOVE;
            },
            d);
      }),
      &lauf);
  startseite_laufen(lauf.ansicht, lauf.schleife, adresse, 60);
  g_main_loop_unref(lauf.schleife);
  return {lauf.verstoesse, lauf.antwort_verloren};
}

// Once more on a fresh page when the engine lost axe's answer (seen once in
// many runs on a loaded machine): a finding of axe comes back as data, so no
// violation passes this way.
json verstoesse(const std::string& adresse, const json& modus, const std::string& vorbereiten,
                bool dunkel) {
  const Befund erster = einmal_pruefen(adresse, modus, vorbereiten, dunkel);
  if (!erster.antwort_verloren) return erster.verstoesse;
  std::fprintf(stderr, "%s; noch einmal\n", erster.verstoesse.dump().c_str());
  return einmal_pruefen(adresse, modus, vorbereiten, dunkel).verstoesse;
}

TEST(Startseite, BarrierefreiInJedemZustand) {
  if (axe_quelle().empty()) GTEST_SKIP() << "ORVEL_AXE nennt kein axe.min.js";
  const std::string basis(orvel::konfiguration::basis_domain);
  const std::string firma = "https://acme." + basis;
  const std::string start = "orvel://localhost/index.html";
  const json erster{{"url", nullptr}, {"wechsel", false}, {"version", "1.0.1"}};
  struct Zustand {
    std::string name, adresse;
    json modus;
    std::string vorbereiten;
  };
  for (const Zustand& z : std::initializer_list<Zustand>{
           {"Formular", start, erster, ""},
           {"Formular mit Fehler", start, erster,
            "document.getElementById('eingabe').value = 'www.acme';"
            "document.getElementById('form').requestSubmit();"},
           {"Firmenwechsel", start, {{"url", firma}, {"wechsel", true}, {"version", "1.0.1"}}, ""},
           {"Verbinden", start, {{"url", firma}, {"wechsel", false}, {"version", "1.0.1"}}, ""},
           {"Keine Verbindung", firma + "/berichte", {{"url", firma}, {"version", "1.0.1"}}, ""},
           {"Meldung", start, erster,
            "window.__orvelFeed('Datei gespeichert', 'bericht.pdf', 'Liegt im Download-Ordner')"},
           {"Update-Leiste", start, erster, "window.__orvelUpdateAnzeigen('1.0.2')"},
           {"Update-Status", start, erster,
            "window.__orvelUpdateAnzeigen('1.0.2'); window.__orvelUpdateStatus('Lädt … 40 %')"},
       }) {
    for (bool dunkel : {false, true}) {
      SCOPED_TRACE(z.name + (dunkel ? ", dunkel" : ", hell"));
      EXPECT_EQ(verstoesse(z.adresse, z.modus, z.vorbereiten, dunkel), json::array());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
