// The navigation guard, page-load events and downloads of a window.
//
// WebKitGTK's navigation decision does not say which frame navigates, only
// the response decision does. So the guard decides in two stages:
//   1. Navigation action (any frame): an address the window may show is
//      asked of the shell and let through; mail, phone and every other
//      non-web address is refused and handed to the shell, whatever frame
//      asked; a foreign http(s) address is let through undecided, because an
//      iframe (a map, a video) may load it.
//   2. Response (main frame only): an address the window may not show is
//      refused there and handed to the shell, so no foreign document ever
//      commits in the window. Iframes' responses pass.
// New-window requests (target=_blank, window.open from frames) are decided at
// once: allowed addresses load in this window, others are handed out.
#include "innen.h"

namespace orvel::host::gtk {
namespace {

bool eingebaut_oder_leer(std::string_view url) {
  return url.starts_with("about:") || url.starts_with("data:") || url.starts_with("blob:");
}

bool ist_web(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

// A request for a second window: load it here or hand it out.
void neues_fenster(Fenster& f, const std::string& uri) {
  if (f.plan.darf_zeigen(uri))
    webkit_web_view_load_uri(f.ansicht, uri.c_str());
  else
    f.plan.navigation(uri);
}

std::string request_uri(WebKitNavigationAction* aktion) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
  return uri ? uri : "";
}

gboolean entscheiden(WebKitWebView*, WebKitPolicyDecision* entscheidung,
                     WebKitPolicyDecisionType art, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  switch (art) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      const std::string uri = request_uri(webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(entscheidung)));
      if (f.plan.darf_zeigen(uri)) {
        // Blank and inline documents are what frames are made of; they
        // are not worth a log line.
        if (eingebaut_oder_leer(uri) || f.plan.navigation(uri)) return FALSE;
        webkit_policy_decision_ignore(entscheidung);
        return TRUE;
      }
      if (ist_web(uri)) return FALSE;  // decided at the response, see above
      f.plan.navigation(uri);
      webkit_policy_decision_ignore(entscheidung);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      neues_fenster(f, request_uri(webkit_navigation_policy_decision_get_navigation_action(
                           WEBKIT_NAVIGATION_POLICY_DECISION(entscheidung))));
      webkit_policy_decision_ignore(entscheidung);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* antwort = WEBKIT_RESPONSE_POLICY_DECISION(entscheidung);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(antwort)) return FALSE;
      const char* roh =
          webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(antwort));
      const std::string uri = roh ? roh : "";
      if (f.plan.darf_zeigen(uri)) return FALSE;
      f.abgelehnt_uri = uri;
      f.plan.navigation(uri);
      webkit_policy_decision_ignore(entscheidung);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// window.open skips the new-window decision and asks for a view directly.
GtkWidget* erzeugen(WebKitWebView*, WebKitNavigationAction* aktion, gpointer daten) {
  neues_fenster(*static_cast<Fenster*>(daten), request_uri(aktion));
  return nullptr;
}

void start_melden(Fenster& f, const std::string& uri) {
  if (f.start_gemeldet || !f.plan.darf_zeigen(uri)) return;
  f.plan.seite(uri, false);
  f.start_gemeldet = true;
}

void laden(WebKitWebView* ansicht, WebKitLoadEvent ereignis, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  const char* roh = webkit_web_view_get_uri(ansicht);
  const std::string uri = roh ? roh : "";
  switch (ereignis) {
    case WEBKIT_LOAD_STARTED:
      // The view still names the previous page here; the new address is
      // reported once it commits or fails.
      f.fehl_uri.clear();
      f.start_gemeldet = false;
      break;
    case WEBKIT_LOAD_COMMITTED:
      start_melden(f, uri);
      break;
    case WEBKIT_LOAD_FINISHED:
      // After a failure the view already names the previous page again.
      if (f.start_gemeldet) f.plan.seite(f.fehl_uri.empty() ? uri : f.fehl_uri, true);
      f.start_gemeldet = false;
      f.fehl_uri.clear();
      break;
    default:
      break;
  }
}

gboolean fehlgeschlagen(WebKitWebView*, WebKitLoadEvent, gchar* roh, GError*, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  const std::string uri = roh ? roh : "";
  f.fehl_uri = uri;
  start_melden(f, uri);
  // A foreign address that failed before its response (no such host, a
  // certificate error) was never decided: hand it out like any other, so
  // the user's browser shows what went wrong.
  if (!f.plan.darf_zeigen(uri) && uri != f.abgelehnt_uri) f.plan.navigation(uri);
  f.abgelehnt_uri.clear();
  return TRUE;  // no error page of the engine's own
}

Fenster* fenster_von(Anwendung::Innen& innen, WebKitDownload* download) {
  WebKitWebView* ansicht = webkit_download_get_web_view(download);
  for (auto& [label, f] : innen.fenster)
    if (f.ansicht == ansicht) return &f;
  return nullptr;
}

struct DownloadDaten {
  Anwendung::Innen* innen;
  bool fehler = false;
};

gboolean ziel_waehlen(WebKitDownload* download, gchar* vorschlag, gpointer daten) {
  auto* d = static_cast<DownloadDaten*>(daten);
  Fenster* f = fenster_von(*d->innen, download);
  if (!f || !f->plan.download_ziel) return FALSE;
  const std::filesystem::path ziel = f->plan.download_ziel(vorschlag ? vorschlag : "");
  gchar* uri = g_filename_to_uri(ziel.c_str(), nullptr, nullptr);
  if (!uri) return FALSE;
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void gescheitert(WebKitDownload*, GError*, gpointer daten) {
  static_cast<DownloadDaten*>(daten)->fehler = true;
}

void beendet(WebKitDownload* download, gpointer daten) {
  auto* d = static_cast<DownloadDaten*>(daten);
  Fenster* f = fenster_von(*d->innen, download);
  if (!f || !f->plan.download_fertig) return;
  std::optional<std::filesystem::path> pfad;
  if (const char* ziel = webkit_download_get_destination(download)) {
    if (gchar* datei = g_filename_from_uri(ziel, nullptr, nullptr)) {
      pfad = datei;
      g_free(datei);
    }
  }
  f->plan.download_fertig(pfad, !d->fehler);
}

void download_begonnen(WebKitWebContext*, WebKitDownload* download, gpointer daten) {
  auto* d = new DownloadDaten{static_cast<Anwendung::Innen*>(daten)};
  g_signal_connect(download, "decide-destination", G_CALLBACK(ziel_waehlen), d);
  g_signal_connect(download, "failed", G_CALLBACK(gescheitert), d);
  g_signal_connect_data(
      download, "finished", G_CALLBACK(beendet), d,
      [](gpointer p, GClosure*) { delete static_cast<DownloadDaten*>(p); }, G_CONNECT_DEFAULT);
}

}  // namespace

void signale_verbinden(Fenster& f) {
  if (f.plan.navigation && f.plan.darf_zeigen) {
    g_signal_connect(f.ansicht, "decide-policy", G_CALLBACK(entscheiden), &f);
    g_signal_connect(f.ansicht, "create", G_CALLBACK(erzeugen), &f);
  }
  if (f.plan.seite) {
    g_signal_connect(f.ansicht, "load-changed", G_CALLBACK(laden), &f);
    g_signal_connect(f.ansicht, "load-failed", G_CALLBACK(fehlgeschlagen), &f);
  }
}

void downloads_verbinden(Anwendung::Innen& innen) {
  g_signal_connect(innen.kontext.get(), "download-started", G_CALLBACK(download_begonnen), &innen);
}

}  // namespace orvel::host::gtk
