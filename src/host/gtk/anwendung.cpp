#include "host/gtk/anwendung.h"

#include <icon_128.h>
#include <icon_256.h>
#include <icon_32.h>
#include <konfiguration.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <future>

#include "host/datei.h"
#include "host/eigene_seiten.h"
#include "host/gtk/aktivierung.h"
#include "host/gtk/hintergrund.h"
#include "host/gtk/innen.h"
#include "host/gtk/malweise.h"
#include "host/gtk/ui_thread.h"
#include "host/xdg_ordner.h"

namespace orvel::host::gtk {
namespace {

namespace fs = std::filesystem;

GdkPixbuf* bild(std::string_view png) {
  GPtr<GdkPixbufLoader> lader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!lader) return nullptr;
  gdk_pixbuf_loader_write(lader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(),
                          nullptr);
  gdk_pixbuf_loader_close(lader.get(), nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(lader.get());
  return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

void symbole_setzen(GtkWindow* fenster) {
  GList* liste = nullptr;
  for (std::string_view png : {eingebettet::icon_32, eingebettet::icon_128, eingebettet::icon_256})
    if (GdkPixbuf* p = bild(png)) liste = g_list_append(liste, p);
  gtk_window_set_icon_list(fenster, liste);
  g_list_free_full(liste, g_object_unref);
}

// The program file as it is now; after an update has renamed a new file over
// it, /proc/self/exe would name the old, deleted one.
std::string eigene_programm_datei() {
  char pfad[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", pfad, sizeof pfad - 1);
  if (n <= 0) return {};
  return std::string(pfad, static_cast<size_t>(n));
}

// With software GL (a virtual machine, a remote desktop session) the engine
// composites the whole window for every frame: the start page's spinner alone
// kept both cores of a small machine busy (3.9 CPU seconds in 3 s under
// Xvfb), and the probe and the dashboard's first request waited behind it.
// Composited only where something changed, it is 0.6 CPU seconds. The look is
// the same.
void nur_geaendertes_zusammensetzen(WebKitWebView* ansicht) {
  WebKitFeatureList* liste = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(liste); ++i) {
    WebKitFeature* merkmal = webkit_feature_list_get(liste, i);
    if (std::string_view(webkit_feature_get_identifier(merkmal)) ==
        "UseDamagingInformationForCompositing")
      webkit_settings_set_feature_enabled(webkit_web_view_get_settings(ansicht), merkmal, TRUE);
  }
  webkit_feature_list_unref(liste);
}

// A connection to the dashboard the start page will probe first, open before
// the page asks. The engine opens one to an https page's host the moment the
// window asks to load that page, while the web process is still starting;
// the page's own hint (its Link header) comes only once that process runs,
// which put the name lookup, the trust store and the handshake on the way to
// the probe. So the window asks for the dashboard first and for the start
// page right after: the second load replaces the first, and the guard
// refuses the first should it still come up for decision (wache.cpp), so no
// request reaches the dashboard before the probe.
void vorverbinden(Fenster& f, const std::string& url) {
  f.innen->vorverbindung = vorverbindungs_kopf(url);
  if (f.innen->vorverbindung.empty()) return;
  f.vorlauf = true;
  webkit_web_view_load_uri(f.ansicht, url.c_str());
}

}  // namespace

Anwendung::Anwendung(int argc, char** argv) : innen_(std::make_unique<Innen>()) {
  // Here the process has no other thread yet, none that could read the
  // environment while it changes.
  malweise_waehlen();
  innen_->selbst = this;
  innen_->argumente.assign(argv, argv + argc);
  innen_->programm = eigene_programm_datei();
}

Anwendung::~Anwendung() = default;

void Anwendung::befehle_setzen(Befehlsempfaenger empfaenger) {
  innen_->befehle = std::move(empfaenger);
}

void Anwendung::einrichtung_setzen(Einrichtung einrichtung) {
  innen_->einrichtung = std::move(einrichtung);
}

bool Anwendung::an_laufende_uebergeben() {
  using Start = Einzelinstanz::Start;
  const Start start = innen_->einzelinstanz.pruefen(konfiguration::kennung, innen_->argumente);
  if (start == Start::uebergeben) return true;
  // The second start's arguments and folder are not used: the running
  // shell only brings its window forward.
  innen_->einzelinstanz.lauschen(
      [innen = innen_.get()](const Uebergabe&, const std::string& tokens) {
        auto fertig = std::make_shared<std::promise<void>>();
        im_ui_thread([innen, fertig, tokens] {
          if (const auto it = innen->fenster.find("main"); it != innen->fenster.end()) {
            aktivieren(GTK_WINDOW(it->second.fenster), tokens);
          }
          fertig->set_value();
        });
        fertig->get_future().wait_for(std::chrono::seconds(5));
      });
  return false;
}

std::expected<void, std::string> Anwendung::bauen() {
  Sandkastenprobe sandkastenprobe;
  if (!gtk_init_check(nullptr, nullptr))
    return std::unexpected("keine grafische Anzeige erreichbar (DISPLAY oder WAYLAND_DISPLAY)");
  g_set_prgname(std::string(konfiguration::paket_name).c_str());
  g_set_application_name(std::string(konfiguration::produkt_name).c_str());
  auto kontext = kontext_bauen(*innen_, sandkastenprobe);
  if (!kontext) return std::unexpected(kontext.error());
  innen_->kontext = std::move(*kontext);
  downloads_verbinden(*innen_);
  geometrie_laden(*innen_);
  return {};
}

int Anwendung::laufen() {
  im_ui_thread([this] {
    if (!innen_->einrichtung) return;
    if (auto ok = innen_->einrichtung(*this); !ok) {
      g_printerr("Orvel Dashboard: das Fenster ließ sich nicht bauen: %s\n", ok.error().c_str());
      innen_->exit_code = 1;
      gtk_main_quit();
    }
  });
  gtk_main();
  geometrie_sichern(*innen_);
  return innen_->exit_code;
}

std::expected<fs::path, std::string> Anwendung::daten_ordner() const {
  return roaming_ordner(konfiguration::kennung);
}

std::expected<fs::path, std::string> Anwendung::log_ordner() const {
  auto lokal = lokaler_ordner(konfiguration::kennung);
  if (lokal) *lokal /= "logs";
  return lokal;
}

std::expected<fs::path, std::string> Anwendung::download_ordner() const {
  if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); xdg && *xdg)
    return fs::path(xdg);
  const char* home = g_get_home_dir();
  if (!home || !*home) return std::unexpected("Der Download-Ordner ist unbekannt.");
  return fs::path(home) / "Downloads";
}

std::expected<void, std::string> Anwendung::oeffnen(std::string_view url) {
  GError* fehler = nullptr;
  if (g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &fehler)) return {};
  std::string text = fehler ? fehler->message : "Die Adresse ließ sich nicht öffnen.";
  g_clear_error(&fehler);
  return std::unexpected(text);
}

namespace {

// Replaces this process with the program file; returns only the error when
// that failed, and the shell then goes on as it was.
std::string ersetzen(Anwendung::Innen& innen) {
  if (innen.programm.empty()) std::exit(0);
  // The new process opens the window where this one was.
  geometrie_sichern(innen);
  innen.einzelinstanz.fuer_neustart_behalten();
  std::vector<char*> argv;
  for (auto& a : innen.argumente) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(innen.programm.c_str(), argv.data());
  const int fehler = errno;
  innen.einzelinstanz.wieder_halten();
  return systemfehler(fehler);
}

struct Neustart {
  Anwendung::Innen* innen;
  std::promise<std::string> fehler;
};

}  // namespace

std::expected<void, std::string> Anwendung::neu_starten() {
  if (g_main_context_is_owner(g_main_context_default())) return std::unexpected(ersetzen(*innen_));
  // From a worker (after an installation): the page still has scripts queued,
  // the last status among them. Let the page run them all and draw, then
  // replace the process; the worker hears only of a failure.
  auto* neustart = new Neustart{innen_.get(), {}};
  auto ausgang = neustart->fehler.get_future();
  im_ui_thread([neustart] {
    const auto it = neustart->innen->fenster.find("main");
    if (it == neustart->innen->fenster.end()) {
      neustart->fehler.set_value(ersetzen(*neustart->innen));
      delete neustart;
      return;
    }
    webkit_web_view_evaluate_javascript(
        it->second.ansicht, "void 0", -1, nullptr, nullptr, nullptr,
        +[](GObject*, GAsyncResult*, gpointer daten) {
          g_timeout_add(
              300,
              +[](gpointer d) -> gboolean {
                auto* n = static_cast<Neustart*>(d);
                n->fehler.set_value(ersetzen(*n->innen));
                delete n;
                return G_SOURCE_REMOVE;
              },
              daten);
        },
        neustart);
  });
  return std::unexpected(ausgang.get());
}

std::expected<void, std::string> Anwendung::fenster_bauen(const FensterBauplan& plan) {
  if (innen_->fenster.contains(plan.label))
    return std::unexpected("Ein Fenster „" + plan.label + "“ gibt es schon.");

  GPtr<WebKitUserContentManager> inhalte = inhalte_bauen(plan.init_skript);
  auto* ansicht =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", innen_->kontext.get(),
                                   "user-content-manager", inhalte.get(), nullptr));
  nur_geaendertes_zusammensetzen(ansicht);
  // "Inspect" and the web inspector are for whoever builds pages (the
  // demo), not for the dashboard's users.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(ansicht),
                                              konfiguration::entwicklerwerkzeuge);
  GtkWidget* fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(fenster), plan.titel.c_str());
  gtk_window_set_default_size(GTK_WINDOW(fenster), plan.breite, plan.hoehe);
  GdkGeometry grenzen{};
  grenzen.min_width = plan.min_breite;
  grenzen.min_height = plan.min_hoehe;
  gtk_window_set_geometry_hints(GTK_WINDOW(fenster), nullptr, &grenzen, GDK_HINT_MIN_SIZE);

  g_signal_connect(fenster, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* innen = static_cast<Innen*>(d);
                     innen->fenster.clear();
                     gtk_main_quit();
                   }),
                   innen_.get());

  auto [eintrag, neu] = innen_->fenster.emplace(plan.label, Fenster{});
  Fenster& f = eintrag->second;
  f.innen = innen_.get();
  f.label = plan.label;
  f.fenster = fenster;
  f.ansicht = ansicht;
  f.plan = plan;
  // The web process starts with the first load: the rest of the window is
  // built while it does (no signal of the load comes before the main loop
  // runs again).
  vorverbinden(f, plan.vorverbinden);
  webkit_web_view_load_uri(ansicht, plan.inhalt.c_str());
  gtk_container_add(GTK_CONTAINER(fenster),
                    ausfall_verbinden(f, erlaubnis_verbinden(f, suchleiste_verbinden(f))));
  signale_verbinden(f);
  zoom_verbinden(f);
  vollbild_verbinden(f);
  verlauf_verbinden(f);
  drucken_verbinden(f);
  schliessen_verbinden(f);
  mitteilungen_verbinden(f);
  tuer_verbinden(f);
  rechtschreibung_verbinden(f);
  symbole_setzen(GTK_WINDOW(fenster));
  geometrie_verbinden(f);
  geometrie_anwenden(f);
  gtk_widget_show_all(fenster);
  gtk_window_present(GTK_WINDOW(fenster));
  gtk_widget_grab_focus(GTK_WIDGET(ansicht));
  geometrie_angewendet(f);
  return {};
}

namespace {

// On the UI thread.
void auswerten(Anwendung::Innen& innen, const std::string& label, const std::string& skript) {
  const auto it = innen.fenster.find(label);
  if (it == innen.fenster.end()) return;
  webkit_web_view_evaluate_javascript(it->second.ansicht, skript.c_str(),
                                      static_cast<gssize>(skript.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace

void Anwendung::skript_ausfuehren(std::string_view label, std::string skript) {
  im_ui_thread([innen = innen_.get(), label = std::string(label), skript = std::move(skript)] {
    auswerten(*innen, label, skript);
  });
}

void Anwendung::status_ausfuehren(std::string_view label, std::string skript) {
  innen_->status.im_ui_thread([innen = innen_.get(), label = std::string(label),
                               skript = std::move(skript)] { auswerten(*innen, label, skript); });
}

}  // namespace orvel::host::gtk

namespace orvel::host::gtk {

std::expected<void, std::string> Anwendung::aufgabe_starten(std::function<void()> aufgabe) {
  return im_hintergrund(std::move(aufgabe));
}

std::filesystem::path Anwendung::programm_datei() const { return innen_->programm; }

std::vector<std::string> Anwendung::argumente() const { return innen_->argumente; }

// The running image, not the file at its path: a program file an update put
// there meanwhile would answer for another version.
std::expected<Lauf, std::string> Anwendung::selbst_ausfuehren(
    const std::vector<std::string>& argumente, std::chrono::milliseconds grenze) const {
  return lauf_abwarten("/proc/self/exe", argumente, grenze);
}

}  // namespace orvel::host::gtk
