// The engine's events of the window's web view. Each handler takes what the
// engine reports, asks the shell's callbacks or the shared rules, and tells
// the engine the answer.
// clang-format off
#include "host/win/fenster_innen.h"
#include <objbase.h>
#include <shlwapi.h>
// clang-format on

#include <konfiguration.h>
#include <startseite.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "host/eigene_seiten.h"
#include "host/win/griff.h"
#include "host/win/text.h"

namespace orvel::host::win {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// A string the engine hands over, freed with CoTaskMemFree.
std::string text_von(LPWSTR roh) {
  CoTaskSpeicher<wchar_t> frei(roh);
  return roh ? schmal(roh) : std::string();
}

// Registers `ziel` as the handler of one of the web view's events.
template <typename Handler, typename Sender, typename Args, typename Anmelden, typename F>
void anmelden(const IID& iid, Anmelden anmelden_bei, F ziel) {
  auto* h = rueckruf<Handler, Sender*, Args*>(iid, std::move(ziel));
  EventRegistrationToken marke;
  anmelden_bei(h, &marke);
  h->Release();
}

}  // namespace

void Fenster::Innen::ereignisse_anmelden() {
  ICoreWebView2* a = ansicht.get();

  // The built-in page from memory, for its origin only.
  const std::wstring filter =
      breit(als_webview2_url(std::string(konfiguration::inhalt_schema) + "://localhost/") + "*");
  a->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  anmelden<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2,
           ICoreWebView2WebResourceRequestedEventArgs>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [a](auto* h, auto* m) { return a->add_WebResourceRequested(h, m); },
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        Com<ICoreWebView2WebResourceRequest> anfrage;
        LPWSTR roh = nullptr;
        if (FAILED(args->get_Request(anfrage.put())) || FAILED(anfrage->get_Uri(&roh))) return S_OK;
        const bool start = ist_startseite(als_shell_url(text_von(roh)));
        const std::string_view inhalt = start ? eingebettet::startseite : "Nicht gefunden";
        Com<IStream> strom(SHCreateMemStream(reinterpret_cast<const BYTE*>(inhalt.data()),
                                             static_cast<UINT>(inhalt.size())));
        Com<ICoreWebView2WebResourceResponse> antwort;
        // Without the charset, page-initiated navigations encode queries
        // as windows-1252.
        std::wstring kopf = start ? L"Content-Type: text/html; charset=utf-8"
                                  : L"Content-Type: text/plain; charset=utf-8";
        // The engine opens this connection while the page asks the shell
        // where to go: the page's probe then finds it ready.
        if (start && !vorverbindung.empty())
          kopf += L"\r\nLink: " + breit(std::exchange(vorverbindung, std::string()));
        umgebung->CreateWebResourceResponse(strom.get(), start ? 200 : 404,
                                            start ? L"OK" : L"Not Found", kopf.c_str(),
                                            antwort.put());
        if (antwort) args->put_Response(antwort.get());
        return S_OK;
      });

  // Page → shell. The engine names the top document the message came from;
  // messages of frames do not arrive here.
  anmelden<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2,
           ICoreWebView2WebMessageReceivedEventArgs>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [a](auto* h, auto* m) { return a->add_WebMessageReceived(h, m); },
      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        LPWSTR quelle = nullptr, text = nullptr;
        if (FAILED(args->get_Source(&quelle))) return S_OK;
        const std::string seite = als_shell_url(text_von(quelle));
        if (FAILED(args->TryGetWebMessageAsString(&text))) return S_OK;
        const std::string inhalt = text_von(text);
        const json roh = json::parse(inhalt, nullptr, false);
        if (!roh.is_object() || !roh.contains("id") || !roh["id"].is_number_integer()) return S_OK;
        const auto id = roh["id"].get<std::int64_t>();
        const HWND ziel_fenster = hwnd;
        aufruf_annehmen(
            *app, befehle, plan.label, seite, inhalt,
            [ziel_fenster, id](std::expected<std::string, std::string> e) {
              json antwort = e ? json{{"id", id}, {"ok", true}, {"wert", *e}}
                               : json{{"id", id}, {"ok", false}, {"fehler", e.error()}};
              auto* t =
                  new std::string(antwort.dump(-1, ' ', false, json::error_handler_t::replace));
              if (!PostMessageW(ziel_fenster, antwort_nachricht, 0, reinterpret_cast<LPARAM>(t)))
                delete t;
            });
        return S_OK;
      });

  // Every main-frame navigation, redirects included, before its request
  // leaves. Frames navigate through FrameNavigationStarting, which stays
  // theirs. One start per load: a redirect keeps its navigation's id.
  anmelden<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2,
           ICoreWebView2NavigationStartingEventArgs>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [a](auto* h, auto* m) { return a->add_NavigationStarting(h, m); },
      [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        LPWSTR roh = nullptr;
        if (FAILED(args->get_Uri(&roh))) return S_OK;
        const std::string roh_url = text_von(roh);
        if (schliessen_navigation(breit(roh_url), args)) return S_OK;
        const std::string url = als_shell_url(roh_url);
        UINT64 id = 0;
        args->get_NavigationId(&id);
        const bool erlaubt = !plan.navigation || plan.navigation(url);
        args->put_Cancel(erlaubt ? FALSE : TRUE);
        // The user went on: the failed page is no longer the one to stand in for.
        ersatz_verwerfen();
        if (!erlaubt) {
          // A refused hop ends its load without a page: no finish line.
          if (start_id == id) start_id.reset();
          return S_OK;
        }
        ladend = url;
        if (start_id != id) {
          start_id = id;
          if (plan.seite) plan.seite(url, false);
        }
        return S_OK;
      });

  anmelden<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2,
           ICoreWebView2NavigationCompletedEventArgs>(
      IID_ICoreWebView2NavigationCompletedEventHandler,
      [a](auto* h, auto* m) { return a->add_NavigationCompleted(h, m); },
      [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
        UINT64 id = 0;
        args->get_NavigationId(&id);
        BOOL ok = TRUE;
        args->get_IsSuccess(&ok);
        COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
        args->get_WebErrorStatus(&status);
        if (start_id != id) return S_OK;
        start_id.reset();
        // Cancelled (refused, stopped, replaced by the next) or failed: no
        // page came, and no finish line says one did. A company page that
        // could not be reached is said so in the window.
        if (!ok && status != COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED &&
            verbindung_fehlt_zeigen(ladend, plan.darf_zeigen))
          ersatz_vormerken(ladend);
        if (!ok) return S_OK;
        const std::string url = seite();
        ziel = als_webview2_url(url);
        zoom_fuer_seite();
        hinweis_verbergen();
        if (plan.seite) plan.seite(url, true);
        return S_OK;
      });

  // Never a second window: the window's own addresses load here, the rest
  // goes to the default program.
  anmelden<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2,
           ICoreWebView2NewWindowRequestedEventArgs>(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
      [a](auto* h, auto* m) { return a->add_NewWindowRequested(h, m); },
      [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        args->put_Handled(TRUE);
        LPWSTR roh = nullptr;
        if (FAILED(args->get_Uri(&roh))) return S_OK;
        const std::string url = als_shell_url(text_von(roh));
        if (url.empty() || url.starts_with("about:") || url.starts_with("data:") ||
            url.starts_with("blob:"))
          return S_OK;
        if (plan.darf_zeigen && plan.darf_zeigen(url)) {
          if (url != seite()) ansicht->Navigate(breit(als_webview2_url(url)).c_str());
        } else if (plan.navigation) {
          // The shell's rule hands out what may leave and logs the rest.
          plan.navigation(url);
        }
        return S_OK;
      });

  anmelden<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2,
           ICoreWebView2ProcessFailedEventArgs>(
      IID_ICoreWebView2ProcessFailedEventHandler,
      [a](auto* h, auto* m) { return a->add_ProcessFailed(h, m); },
      [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        COREWEBVIEW2_PROCESS_FAILED_KIND art =
            COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
        if (SUCCEEDED(args->get_ProcessFailedKind(&art))) ausfall(art);
        return S_OK;
      });

  // Downloads: silently into the free name the shell picks, when they come
  // from an address the window may show. The engine reports every frame's
  // download here, a foreign frame's too.
  Com<ICoreWebView2_4> ansicht4;
  if (FAILED(a->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(ansicht4.put()))))
    return;
  ICoreWebView2_4* a4 = ansicht4.get();
  anmelden<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2,
           ICoreWebView2DownloadStartingEventArgs>(
      IID_ICoreWebView2DownloadStartingEventHandler,
      [a4](auto* h, auto* m) { return a4->add_DownloadStarting(h, m); },
      [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
        LPWSTR roh = nullptr;
        if (FAILED(args->get_ResultFilePath(&roh))) return S_OK;
        CoTaskSpeicher<wchar_t> frei(roh);
        const fs::path vorschlag = roh ? fs::path(roh) : fs::path();
        // Handled: the engine's own download list stays closed.
        args->put_Handled(TRUE);
        // The failed navigation just before was this download, not a lost
        // connection.
        ersatz_verwerfen();
        Com<ICoreWebView2DownloadOperation> vorgang;
        if (FAILED(args->get_DownloadOperation(vorgang.put())) || !vorgang) return S_OK;
        LPWSTR quelle = nullptr;
        const std::string von = SUCCEEDED(vorgang->get_Uri(&quelle)) ? text_von(quelle) : "";
        if (plan.darf_zeigen && !download_erlaubt(als_shell_url(von), plan.darf_zeigen)) {
          args->put_Cancel(TRUE);
          if (plan.download_fertig) plan.download_fertig(vorschlag.filename(), false);
          return S_OK;
        }
        const fs::path ziel_pfad = plan.download_ziel ? plan.download_ziel(vorschlag) : vorschlag;
        args->put_ResultFilePath(ziel_pfad.c_str());
        anmelden<ICoreWebView2StateChangedEventHandler, ICoreWebView2DownloadOperation, IUnknown>(
            IID_ICoreWebView2StateChangedEventHandler,
            [&vorgang](auto* h, auto* m) { return vorgang->add_StateChanged(h, m); },
            [this, ziel_pfad](ICoreWebView2DownloadOperation* op, IUnknown*) {
              COREWEBVIEW2_DOWNLOAD_STATE stand = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
              if (!op || FAILED(op->get_State(&stand)) || !plan.download_fertig) return S_OK;
              if (stand == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED)
                plan.download_fertig(ziel_pfad, true);
              else if (stand == COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED)
                plan.download_fertig(ziel_pfad, false);
              return S_OK;
            });
        return S_OK;
      });
}

}  // namespace orvel::host::win
