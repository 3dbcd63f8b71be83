#include "host/win/fenster.h"

// clang-format off
#include <objbase.h>
#include <shlwapi.h>
#include <WebView2.h>
// clang-format on

#include <konfiguration.h>
#include <oeffner_klick.h>
#include <seiten_api_win.h>
#include <startseite.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "host/datei.h"
#include "host/eigene_seiten.h"
#include "host/neueste_ablage.h"
#include "host/win/geometrie.h"
#include "host/win/griff.h"
#include "host/win/rueckruf.h"
#include "host/win/text.h"

namespace orvel::host::win {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr wchar_t fensterklasse[] = L"OrvelDashboardFenster";
constexpr int fataler_code = 101;

using Umgebung_erzeugen =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// A string the engine hands over, freed with CoTaskMemFree.
std::string text_von(LPWSTR roh) {
  CoTaskSpeicher<wchar_t> frei(roh);
  return roh ? schmal(roh) : std::string();
}

std::string hresult_text(HRESULT hr) {
  char puffer[16];
  std::snprintf(puffer, sizeof puffer, "0x%08lX", static_cast<unsigned long>(hr));
  return puffer;
}

std::string laufzeit_fehlt(HRESULT hr) {
  return "Die Microsoft Edge WebView2 Runtime fehlt oder lässt sich nicht starten (" +
         hresult_text(hr) +
         "). Bitte installieren Sie sie von Microsoft "
         "(https://developer.microsoft.com/microsoft-edge/webview2/) und starten Sie die App "
         "erneut.";
}

// The origins the page API may appear in, in the web view's form.
std::string urspruenge_json() {
  json liste = json::array();
  for (const auto& freigabe : konfiguration::freigaben)
    for (auto ursprung : freigabe.urspruenge) {
      std::string o = als_webview2_url(std::string(ursprung) + "/");
      o.pop_back();
      liste.push_back(o);
    }
  return liste.dump();
}

// The page API with the origins in place of its one placeholder.
std::string seiten_api() {
  std::string text(eingebettet::seiten_api_win);
  constexpr std::string_view platzhalter = "__URSPRUENGE__";
  text.replace(text.find(platzhalter), platzhalter.size(), urspruenge_json());
  return text;
}

}  // namespace

struct Fenster::Innen {
  App* app = nullptr;
  FensterBauplan plan;
  Befehlsempfaenger befehle;
  HWND hwnd = nullptr;
  HMODULE loader = nullptr;
  std::unique_ptr<Geometrie> geometrie;
  Com<ICoreWebView2Environment> umgebung;
  Com<ICoreWebView2Controller> steuerung;
  Com<ICoreWebView2> ansicht;
  std::string ladend;  // the main frame's navigation under way, shell form
  // The Link header the start page is served with, once (see plan.vorverbinden).
  std::string vorverbindung;
  // The newest status script not yet run; a message is on its way while set.
  NeuesteAblage<std::string> status;

  void fatal(std::string_view text) {
    start_fehler_melden(text);
    PostQuitMessage(fataler_code);
  }

  void groesse_anpassen() {
    if (!steuerung) return;
    RECT r;
    GetClientRect(hwnd, &r);
    steuerung->put_Bounds(r);
  }

  std::string seite() const {
    LPWSTR roh = nullptr;
    if (!ansicht || FAILED(ansicht->get_Source(&roh))) return {};
    return als_shell_url(text_von(roh));
  }

  HRESULT umgebung_fertig(HRESULT hr, ICoreWebView2Environment* neu);
  HRESULT steuerung_fertig(HRESULT hr, ICoreWebView2Controller* neu);
  void ereignisse_anmelden();
  void skript(const std::string& text) {
    if (ansicht) ansicht->ExecuteScript(breit(text).c_str(), nullptr);
  }
  void antworten(const std::string& text) {
    if (ansicht) ansicht->PostWebMessageAsString(breit(text).c_str());
  }
};

namespace {

LRESULT CALLBACK fensterprozedur(HWND hwnd, UINT nachricht, WPARAM w, LPARAM l) {
  auto* innen = reinterpret_cast<Fenster::Innen*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (innen && innen->geometrie) innen->geometrie->nachricht(hwnd, nachricht);
  switch (nachricht) {
    case WM_NCCREATE:
      SetWindowLongPtrW(
          hwnd, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
      break;
    case WM_SIZE:
      if (innen) innen->groesse_anpassen();
      return 0;
    case WM_GETMINMAXINFO:
      if (innen) {
        // The smallest inner size, in logical pixels at this window's DPI.
        const UINT dpi = GetDpiForWindow(hwnd);
        RECT r{0, 0, MulDiv(innen->plan.min_breite, static_cast<int>(dpi), 96),
               MulDiv(innen->plan.min_hoehe, static_cast<int>(dpi), 96)};
        AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
      }
      return 0;
    case skript_nachricht: {
      std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(l));
      if (innen) innen->skript(*text);
      return 0;
    }
    case status_nachricht: {
      if (innen)
        if (auto text = innen->status.abholen()) innen->skript(*text);
      return 0;
    }
    case antwort_nachricht: {
      std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(l));
      if (innen) innen->antworten(*text);
      return 0;
    }
    case WM_CLOSE:
      // The ordinary end: the geometry file gets the window as it is now.
      if (innen && innen->geometrie) innen->geometrie->sichern(hwnd);
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, nachricht, w, l);
}

}  // namespace

HRESULT Fenster::Innen::umgebung_fertig(HRESULT hr, ICoreWebView2Environment* neu) {
  if (FAILED(hr) || !neu) {
    fatal(laufzeit_fehlt(hr));
    return S_OK;
  }
  umgebung = Com<ICoreWebView2Environment>::geliehen(neu);
  auto* fertig = rueckruf<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                          ICoreWebView2Controller*>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [this](HRESULT h, ICoreWebView2Controller* c) { return steuerung_fertig(h, c); });
  const HRESULT gestartet = umgebung->CreateCoreWebView2Controller(hwnd, fertig);
  fertig->Release();
  if (FAILED(gestartet)) fatal(laufzeit_fehlt(gestartet));
  return S_OK;
}

HRESULT Fenster::Innen::steuerung_fertig(HRESULT hr, ICoreWebView2Controller* neu) {
  if (FAILED(hr) || !neu) {
    fatal(laufzeit_fehlt(hr));
    return S_OK;
  }
  steuerung = Com<ICoreWebView2Controller>::geliehen(neu);
  if (FAILED(steuerung->get_CoreWebView2(ansicht.put())) || !ansicht) {
    fatal(laufzeit_fehlt(E_NOINTERFACE));
    return S_OK;
  }
  groesse_anpassen();
  Com<ICoreWebView2Settings> einstellungen;
  if (SUCCEEDED(ansicht->get_Settings(einstellungen.put())) && einstellungen)
    einstellungen->put_IsBuiltInErrorPageEnabled(FALSE);
  ereignisse_anmelden();

  // Page API and link clicks first, then the bridge script; each for
  // top-level documents only (the engine runs these in every frame).
  const std::string nur_oben = "if (window === window.top) {\n";
  for (const std::string& s :
       {seiten_api(), nur_oben + std::string(eingebettet::oeffner_klick) + "\n}",
        nur_oben + plan.init_skript + "\n}"})
    ansicht->AddScriptToExecuteOnDocumentCreated(breit(s).c_str(), nullptr);

  ansicht->Navigate(breit(als_webview2_url(plan.inhalt)).c_str());
  return S_OK;
}

void Fenster::Innen::ereignisse_anmelden() {
  EventRegistrationToken marke;

  // The built-in page from memory, for its origin only.
  const std::wstring filter =
      breit(als_webview2_url(std::string(konfiguration::inhalt_schema) + "://localhost/") + "*");
  ansicht->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  auto* seiten = rueckruf<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                          ICoreWebView2WebResourceRequestedEventArgs*>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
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
  ansicht->add_WebResourceRequested(seiten, &marke);
  seiten->Release();

  // Page → shell. The engine names the top document the message came from;
  // messages of frames do not arrive here.
  auto* nachricht = rueckruf<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                             ICoreWebView2WebMessageReceivedEventArgs*>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        LPWSTR quelle = nullptr, text = nullptr;
        if (FAILED(args->get_Source(&quelle))) return S_OK;
        const std::string seite = als_shell_url(text_von(quelle));
        if (FAILED(args->TryGetWebMessageAsString(&text))) return S_OK;
        const std::string inhalt = text_von(text);
        const json roh = json::parse(inhalt, nullptr, false);
        if (!roh.is_object() || !roh.contains("id") || !roh["id"].is_number_integer()) return S_OK;
        const auto id = roh["id"].get<std::int64_t>();
        const HWND ziel = hwnd;
        aufruf_annehmen(
            *app, befehle, plan.label, seite, inhalt,
            [ziel, id](std::expected<std::string, std::string> e) {
              json a = e ? json{{"id", id}, {"ok", true}, {"wert", *e}}
                         : json{{"id", id}, {"ok", false}, {"fehler", e.error()}};
              auto* t = new std::string(a.dump(-1, ' ', false, json::error_handler_t::replace));
              if (!PostMessageW(ziel, antwort_nachricht, 0, reinterpret_cast<LPARAM>(t))) delete t;
            });
        return S_OK;
      });
  ansicht->add_WebMessageReceived(nachricht, &marke);
  nachricht->Release();

  // Every main-frame navigation, redirects included, before its request
  // leaves. Frames navigate through FrameNavigationStarting, which stays
  // theirs.
  auto* start = rueckruf<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                         ICoreWebView2NavigationStartingEventArgs*>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        LPWSTR roh = nullptr;
        if (FAILED(args->get_Uri(&roh))) return S_OK;
        const std::string url = als_shell_url(text_von(roh));
        const bool erlaubt = plan.navigation && plan.navigation(url);
        args->put_Cancel(erlaubt ? FALSE : TRUE);
        if (!erlaubt) return S_OK;
        ladend = url;
        if (plan.seite) plan.seite(url, false);
        return S_OK;
      });
  ansicht->add_NavigationStarting(start, &marke);
  start->Release();

  auto* fertig = rueckruf<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                          ICoreWebView2NavigationCompletedEventArgs*>(
      IID_ICoreWebView2NavigationCompletedEventHandler,
      [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
        // A failed load reports the address that failed; the page stays
        // blank instead of showing the engine's error page.
        BOOL ok = TRUE;
        args->get_IsSuccess(&ok);
        const std::string url = ok || ladend.empty() ? seite() : ladend;
        ladend.clear();
        if (plan.seite) plan.seite(url, true);
        return S_OK;
      });
  ansicht->add_NavigationCompleted(fertig, &marke);
  fertig->Release();

  // Never a second window: the window's own addresses load here, the rest
  // goes to the default program.
  auto* neues = rueckruf<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                         ICoreWebView2NewWindowRequestedEventArgs*>(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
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
  ansicht->add_NewWindowRequested(neues, &marke);
  neues->Release();

  // Downloads: silently into the free name the shell picks.
  Com<ICoreWebView2_4> ansicht4;
  if (SUCCEEDED(
          ansicht->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(ansicht4.put())))) {
    auto* laden = rueckruf<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
                           ICoreWebView2DownloadStartingEventArgs*>(
        IID_ICoreWebView2DownloadStartingEventHandler,
        [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
          LPWSTR roh = nullptr;
          if (FAILED(args->get_ResultFilePath(&roh))) return S_OK;
          CoTaskSpeicher<wchar_t> frei(roh);
          const fs::path vorschlag = roh ? fs::path(roh) : fs::path();
          const fs::path ziel = plan.download_ziel ? plan.download_ziel(vorschlag) : vorschlag;
          args->put_ResultFilePath(ziel.c_str());
          // Handled: the engine's own download list stays closed.
          args->put_Handled(TRUE);
          Com<ICoreWebView2DownloadOperation> vorgang;
          if (FAILED(args->get_DownloadOperation(vorgang.put())) || !vorgang) return S_OK;
          auto* zustand = rueckruf<ICoreWebView2StateChangedEventHandler,
                                   ICoreWebView2DownloadOperation*, IUnknown*>(
              IID_ICoreWebView2StateChangedEventHandler,
              [this, ziel](ICoreWebView2DownloadOperation* op, IUnknown*) {
                COREWEBVIEW2_DOWNLOAD_STATE stand = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
                if (!op || FAILED(op->get_State(&stand)) || !plan.download_fertig) return S_OK;
                if (stand == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED)
                  plan.download_fertig(ziel, true);
                else if (stand == COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED)
                  plan.download_fertig(ziel, false);
                return S_OK;
              });
          EventRegistrationToken m;
          vorgang->add_StateChanged(zustand, &m);
          zustand->Release();
          return S_OK;
        });
    ansicht4->add_DownloadStarting(laden, &marke);
    laden->Release();
  }
}

Fenster::Fenster(std::unique_ptr<Innen> innen) : innen_(std::move(innen)) {}

Fenster::~Fenster() {
  if (innen_->steuerung) innen_->steuerung->Close();
  if (innen_->hwnd) DestroyWindow(innen_->hwnd);
}

HWND Fenster::hwnd() const { return innen_->hwnd; }

void Fenster::nach_vorn() {
  // Failures are of no consequence: the user can still switch to it.
  if (IsIconic(innen_->hwnd)) ShowWindow(innen_->hwnd, SW_RESTORE);
  SetForegroundWindow(innen_->hwnd);
  if (innen_->steuerung) innen_->steuerung->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void Fenster::skript_ausfuehren(std::string skript) {
  auto* text = new std::string(std::move(skript));
  if (!PostMessageW(innen_->hwnd, skript_nachricht, 0, reinterpret_cast<LPARAM>(text))) delete text;
}

void Fenster::status_ausfuehren(std::string skript) {
  if (innen_->status.ablegen(std::move(skript)) &&
      !PostMessageW(innen_->hwnd, status_nachricht, 0, 0))
    innen_->status.abholen();
}

std::expected<std::unique_ptr<Fenster>, std::string> Fenster::bauen(
    App& app, const FensterBauplan& plan, Befehlsempfaenger befehle, const fs::path& loader,
    const fs::path& daten_ordner, const fs::path& roaming_ordner) {
  auto innen = std::make_unique<Innen>();
  innen->app = &app;
  innen->plan = plan;
  innen->befehle = std::move(befehle);
  innen->vorverbindung = vorverbindungs_kopf(plan.vorverbinden);

  // The loader beside the program, by its full path: never one that the
  // search order would find elsewhere.
  innen->loader = LoadLibraryExW(loader.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!innen->loader) return std::unexpected(laufzeit_fehlt(HRESULT_FROM_WIN32(GetLastError())));
  const auto erzeugen = reinterpret_cast<Umgebung_erzeugen>(reinterpret_cast<void*>(
      GetProcAddress(innen->loader, "CreateCoreWebView2EnvironmentWithOptions")));
  if (!erzeugen) return std::unexpected(laufzeit_fehlt(HRESULT_FROM_WIN32(GetLastError())));

  const HINSTANCE modul = GetModuleHandleW(nullptr);
  WNDCLASSEXW klasse{};
  klasse.cbSize = sizeof klasse;
  klasse.lpfnWndProc = fensterprozedur;
  klasse.hInstance = modul;
  klasse.hIcon = LoadIconW(modul, MAKEINTRESOURCEW(32512));
  klasse.hIconSm = klasse.hIcon;
  klasse.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  klasse.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  klasse.lpszClassName = fensterklasse;
  RegisterClassExW(&klasse);

  innen->hwnd = CreateWindowExW(0, fensterklasse, breit(plan.titel).c_str(), WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                nullptr, modul, innen.get());
  if (!innen->hwnd) return std::unexpected(systemfehler(static_cast<int>(GetLastError())));
  // The inner size in logical pixels at the DPI of the monitor it opened on.
  const UINT dpi = GetDpiForWindow(innen->hwnd);
  RECT r{0, 0, MulDiv(plan.breite, static_cast<int>(dpi), 96),
         MulDiv(plan.hoehe, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  SetWindowPos(innen->hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  innen->geometrie = std::make_unique<Geometrie>(roaming_ordner);
  innen->geometrie->anwenden(innen->hwnd, plan.label);

  Innen* roh = innen.get();
  auto* fertig = rueckruf<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                          ICoreWebView2Environment*>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [roh](HRESULT h, ICoreWebView2Environment* u) { return roh->umgebung_fertig(h, u); });
  const HRESULT hr = erzeugen(nullptr, (daten_ordner / L"EBWebView").c_str(), nullptr, fertig);
  fertig->Release();
  if (FAILED(hr)) {
    DestroyWindow(innen->hwnd);
    innen->hwnd = nullptr;
    return std::unexpected(laufzeit_fehlt(hr));
  }
  return std::unique_ptr<Fenster>(new Fenster(std::move(innen)));
}

void start_fehler_melden(std::string_view text) {
  const std::string zeile = "Orvel Dashboard konnte nicht starten: " + std::string(text) + "\n";
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), zeile.data(), static_cast<DWORD>(zeile.size()), &n,
            nullptr);
}

}  // namespace orvel::host::win
