// The navigation guard, page-load events and downloads of a window.
//
// The engine's navigation decision here does not say which frame navigates,
// so the guard works in three places:
//   1. Navigation action (any frame): mail, phone and every other address
//      that is neither web nor a document of the window is refused and handed
//      to the shell at once. Web, blob, data and about addresses pass: an
//      iframe (a map, a video) may load them.
//   2. The web processes' outpost (webprozess/vorposten.cpp) sees the main
//      frame's own requests before they leave, stops those the window may not
//      show and reports each one here: this is where the shell decides and
//      logs main-frame navigations, form submissions and redirects included.
//   3. Response (main frame only): a backstop, should the outpost be missing;
//      nothing the window may not show ever commits.
// New-window requests load only a company page or a built-in page here;
// web, mail and phone addresses go out, anything else is dropped.
#include <startseite.h>

#include <cstring>
#include <utility>

#include "host/ausfall.h"
#include "host/eigene_seiten.h"
#include "host/gtk/innen.h"
#include "host/gtk/webprozess/vorposten_nachricht.h"

namespace orvel::host::gtk {
namespace {

bool ist_web(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

bool ist_rahmenstoff(std::string_view url) {
  return url.starts_with("about:") || url.starts_with("data:") || url.starts_with("blob:");
}

// A request for a second window: a company page or a built-in page loads
// here, unless it is the page already shown (that would only reload it);
// what may not be shown is refused (web, mail and phone addresses go out).
// Nothing blank, inline or page-made ever replaces the page this way.
void neues_fenster(Fenster& f, const std::string& uri) {
  if (uri.empty() || ist_rahmenstoff(uri)) return;
  if (!f.plan.darf_zeigen(uri)) {
    f.plan.navigation(uri);
    return;
  }
  const char* jetzt = webkit_web_view_get_uri(f.ansicht);
  if (!jetzt || uri != jetzt) webkit_web_view_load_uri(f.ansicht, uri.c_str());
}

std::string request_uri(WebKitNavigationAction* aktion) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
  return uri ? uri : "";
}

// The shell decides a main-frame navigation. A refused one ends the load
// without a page of its own: no start and no finish line.
bool haupt_entscheiden(Fenster& f, const std::string& uri, bool umleitung) {
  if (f.plan.navigation(uri)) {
    if (!umleitung && !f.start_gemeldet) f.plan.seite(uri, false);
    f.start_gemeldet = true;
    return true;
  }
  f.ladend = false;
  f.start_gemeldet = false;
  f.abgelehnt_uri = uri;
  return false;
}

// Whether the engine would save this response rather than show it.
bool wird_download(WebKitResponsePolicyDecision* antwort) {
  if (!webkit_response_policy_decision_is_mime_type_supported(antwort)) return true;
  SoupMessageHeaders* kopf =
      webkit_uri_response_get_http_headers(webkit_response_policy_decision_get_response(antwort));
  const char* art = kopf ? soup_message_headers_get_one(kopf, "Content-Disposition") : nullptr;
  return art && g_ascii_strncasecmp(art, "attachment", 10) == 0;
}

std::string vorgeschlagener_name(WebKitURIResponse* antwort) {
  if (const char* name = webkit_uri_response_get_suggested_filename(antwort); name && *name)
    return name;
  const char* uri = webkit_uri_response_get_uri(antwort);
  GUri* teile = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
  std::string pfad = teile ? g_uri_get_path(teile) : "";
  if (teile) g_uri_unref(teile);
  return pfad.substr(pfad.rfind('/') + 1);
}

// An iframe's response. Files that the dashboard offers (its own pages and
// company frames, their blobs too) are saved as usual; a file that a foreign
// frame fetches is refused, whatever its name says.
gboolean rahmen_antwort(Fenster& f, WebKitPolicyDecision* entscheidung) {
  auto* antwort = WEBKIT_RESPONSE_POLICY_DECISION(entscheidung);
  if (!wird_download(antwort)) return FALSE;
  WebKitURIResponse* r = webkit_response_policy_decision_get_response(antwort);
  const char* roh = webkit_uri_response_get_uri(r);
  const std::string uri = roh ? roh : "";
  if (download_erlaubt(uri, f.plan.darf_zeigen)) return FALSE;
  webkit_policy_decision_ignore(entscheidung);
  if (f.plan.download_fertig)
    f.plan.download_fertig(std::filesystem::path(vorgeschlagener_name(r)).filename(), false);
  return TRUE;
}

gboolean entscheiden(WebKitWebView*, WebKitPolicyDecision* entscheidung,
                     WebKitPolicyDecisionType art, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  switch (art) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      const std::string uri = request_uri(webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(entscheidung)));
      if (std::exchange(f.vorlauf, false) && !ist_startseite(uri)) {
        webkit_policy_decision_ignore(entscheidung);
        return TRUE;
      }
      if (f.plan.darf_zeigen(uri) || ist_web(uri) || ist_rahmenstoff(uri)) return FALSE;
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
      if (!webkit_response_policy_decision_is_main_frame_main_resource(antwort))
        return rahmen_antwort(f, entscheidung);
      const char* roh =
          webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(antwort));
      const std::string uri = roh ? roh : "";
      if (f.plan.darf_zeigen(uri)) return FALSE;
      if (uri != f.abgelehnt_uri) haupt_entscheiden(f, uri, false);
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

// The outpost's report of a main-frame request. Only one that comes while
// the main frame's load is under way is a navigation: a page may fetch its
// own address later, and that is no navigation.
gboolean nachricht(WebKitWebView*, WebKitUserMessage* botschaft, gpointer daten) {
  if (std::strcmp(webkit_user_message_get_name(botschaft), vorposten::nachricht) != 0) return FALSE;
  auto& f = *static_cast<Fenster*>(daten);
  GVariant* inhalt = webkit_user_message_get_parameters(botschaft);
  if (!f.ladend || f.ersatz == Fenster::Ersatz::laedt || !inhalt ||
      !g_variant_is_of_type(inhalt, G_VARIANT_TYPE("(sb)")))
    return TRUE;
  const char* uri = nullptr;
  gboolean umleitung = FALSE;
  g_variant_get(inhalt, "(&sb)", &uri, &umleitung);
  haupt_entscheiden(f, uri, umleitung);
  return TRUE;
}

// The start page in the place of the company page that could not be
// reached: under that page's address, so a reload tries it again, and with
// the page's way back (try again, another company). It is no page of the
// dashboard's: nothing is logged for it.
void ersatz_zeigen(Fenster& f, const std::string& uri) {
  f.ersatz = Fenster::Ersatz::laedt;
  const std::string seite(eingebettet::startseite);
  webkit_web_view_load_alternate_html(f.ansicht, seite.c_str(), uri.c_str(), uri.c_str());
}

void laden(WebKitWebView* ansicht, WebKitLoadEvent ereignis, gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  if (f.ersatz == Fenster::Ersatz::laedt) {
    if (ereignis == WEBKIT_LOAD_FINISHED) f.ersatz = Fenster::Ersatz::keiner;
    return;
  }
  switch (ereignis) {
    case WEBKIT_LOAD_STARTED:
      f.ladend = true;
      f.start_gemeldet = false;
      f.fehl_uri.clear();
      f.abgelehnt_uri.clear();
      break;
    case WEBKIT_LOAD_COMMITTED: {
      f.nochmal_versucht = false;
      // A document that came without a request (about:blank, the page
      // cache) is decided here, now that it is known to be the main frame's.
      const bool offen = f.ladend && !f.start_gemeldet;
      f.ladend = false;
      if (!offen) break;
      const char* roh = webkit_web_view_get_uri(ansicht);
      if (!haupt_entscheiden(f, roh ? roh : "", false)) webkit_web_view_stop_loading(ansicht);
      break;
    }
    case WEBKIT_LOAD_FINISHED: {
      // A load that failed brought no page: no finish line.
      const char* roh = webkit_web_view_get_uri(ansicht);
      if (f.start_gemeldet && f.fehl_uri.empty()) f.plan.seite(roh ? roh : "", true);
      f.ladend = false;
      f.start_gemeldet = false;
      if (f.ersatz == Fenster::Ersatz::gewuenscht) ersatz_zeigen(f, f.fehl_uri);
      f.fehl_uri.clear();
      if (const std::string uri = std::exchange(f.nochmal_uri, ""); !uri.empty())
        webkit_web_view_load_uri(ansicht, uri.c_str());
      break;
    }
    default:
      break;
  }
}

// The engine forgets a certificate trusted for a host when its network
// process is replaced (it crashed, or was killed): the next load of that
// host fails its handshake. The host's certificate is trusted afresh and the
// load tried once more; the failed try itself brought no page.
gboolean tls_fehler(WebKitWebView*, gchar* uri, GTlsCertificate* zertifikat, GTlsCertificateFlags,
                    gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  if (f.nochmal_versucht || !zertifikat_erneut_erlauben(*f.innen, uri, zertifikat)) return FALSE;
  f.nochmal_versucht = true;
  f.fehl_uri = uri ? uri : "";
  f.nochmal_uri = f.fehl_uri;
  f.ladend = false;
  return TRUE;
}

// Whether a failed load is the network's doing (no connection, a server
// gone, a broken handshake) rather than a load stopped, replaced, refused by
// the guard or turned into a download.
bool netzfehler(const GError* fehler) {
  if (!fehler) return false;
  if (fehler->domain == WEBKIT_NETWORK_ERROR) return fehler->code != WEBKIT_NETWORK_ERROR_CANCELLED;
  return fehler->domain != WEBKIT_POLICY_ERROR && fehler->domain != WEBKIT_DOWNLOAD_ERROR &&
         fehler->domain != WEBKIT_PLUGIN_ERROR;
}

gboolean fehlgeschlagen(WebKitWebView*, WebKitLoadEvent, gchar* roh, GError* fehler,
                        gpointer daten) {
  auto& f = *static_cast<Fenster*>(daten);
  f.fehl_uri = roh ? roh : "";
  f.ladend = false;
  if (netzfehler(fehler) && verbindung_fehlt_zeigen(f.fehl_uri, f.plan.darf_zeigen))
    f.ersatz = Fenster::Ersatz::gewuenscht;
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
  if (f.plan.navigation && f.plan.darf_zeigen && f.plan.seite) {
    g_signal_connect(f.ansicht, "decide-policy", G_CALLBACK(entscheiden), &f);
    g_signal_connect(f.ansicht, "create", G_CALLBACK(erzeugen), &f);
    g_signal_connect(f.ansicht, "user-message-received", G_CALLBACK(nachricht), &f);
  }
  if (f.plan.seite) {
    g_signal_connect(f.ansicht, "load-changed", G_CALLBACK(laden), &f);
    g_signal_connect(f.ansicht, "load-failed", G_CALLBACK(fehlgeschlagen), &f);
    g_signal_connect(f.ansicht, "load-failed-with-tls-errors", G_CALLBACK(tls_fehler), &f);
  }
}

void downloads_verbinden(Anwendung::Innen& innen) {
  g_signal_connect(innen.kontext.get(), "download-started", G_CALLBACK(download_begonnen), &innen);
}

}  // namespace orvel::host::gtk
