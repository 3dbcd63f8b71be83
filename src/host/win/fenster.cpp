// clang-format off
#include "host/win/fenster_innen.h"
#include <objbase.h>
// clang-format on

#include <konfiguration.h>
#include <oeffner_klick.h>
#include <seiten_api_win.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "host/datei.h"
#include "host/eigene_seiten.h"
#include "host/fensterzustand.h"
#include "host/win/griff.h"
#include "host/win/text.h"

namespace orvel::host::win {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr wchar_t fensterklasse[] = L"OrvelDashboardFenster";
constexpr int fataler_code = 101;
constexpr UINT_PTR neuversuch_uhr = 1;
constexpr UINT_PTR wiederkehr_uhr = 2;
constexpr UINT_PTR ersatz_uhr = 3;
// How long a failed navigation waits for the download it may have become.
constexpr UINT ersatz_ms = 1000;
// The process ends right after the installer has started; one that is still
// here after this long never got that far.
constexpr UINT wiederkehr_ms = 20000;
constexpr int hinweis_knopf_id = 100;
// A user data folder that an ending engine still holds is usually free
// again within a second or two.
constexpr UINT neuversuch_ms = 2000;
constexpr DWORD browser_ende_ms = 5000;
// The height of the notice strip, in pixels.
constexpr int hinweis_hoehe = 44;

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

// The user data folder is still held by an engine that is ending.
bool ordner_belegt(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(ERROR_INVALID_STATE) || hr == HRESULT_FROM_WIN32(ERROR_BUSY);
}

Ausfallart art_von(COREWEBVIEW2_PROCESS_FAILED_KIND art) {
  switch (art) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      return Ausfallart::browser_beendet;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      return Ausfallart::seite_beendet;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      return Ausfallart::seite_haengt;
    default:
      // A frame's, the GPU's or a helper's process: the engine starts it
      // again, and the page shown goes on.
      return Ausfallart::anderes;
  }
}

void sichern(Fenster::Innen& innen) {
  if (innen.geometrie) innen.geometrie->sichern(innen.hwnd);
}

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
      if (!innen) return 0;
      // The web view's own window hears nothing of minimising: while the
      // window is an icon it is told it is hidden, and shown again after.
      if (innen->steuerung) innen->steuerung->put_IsVisible(w == SIZE_MINIMIZED ? FALSE : TRUE);
      if (w != SIZE_MINIMIZED) innen->groesse_anpassen();
      return 0;
    case WM_MOVE:
      // Popups and select boxes open where the window is now.
      if (innen && innen->steuerung) innen->steuerung->NotifyParentWindowPositionChanged();
      return 0;
    case WM_DPICHANGED: {
      // On a monitor with other scaling the window keeps its logical size:
      // the system's suggestion, as it is.
      const auto* r = reinterpret_cast<const RECT*>(l);
      SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      symbole_setzen(hwnd);
      return 0;
    }
    case WM_ACTIVATE: {
      const LRESULT r = DefWindowProcW(hwnd, nachricht, w, l);
      if (innen && LOWORD(w) != WA_INACTIVE) innen->fokus();
      return r;
    }
    case WM_SETFOCUS:
      if (innen) innen->fokus();
      return 0;
    case WM_GETMINMAXINFO:
      if (innen) {
        // The smallest inner size, in logical pixels at this window's DPI.
        const UINT dpi = GetDpiForWindow(hwnd);
        RECT r{0, 0, MulDiv(innen->plan.min_breite, static_cast<int>(dpi), 96),
               MulDiv(innen->plan.min_hoehe, static_cast<int>(dpi), 96)};
        AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
        // Never more than the work area of the monitor the window is on: on
        // a small screen the bottom would lie out of reach.
        Masse mindestens{r.right - r.left, r.bottom - r.top};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
          mindestens = eingepasst(mindestens, {monitor.rcWork.right - monitor.rcWork.left,
                                               monitor.rcWork.bottom - monitor.rcWork.top});
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize = {mindestens.breite, mindestens.hoehe};
      }
      return 0;
    case WM_TIMER:
      if (innen && w == neuversuch_uhr) {
        KillTimer(hwnd, neuversuch_uhr);
        if (auto ok = innen->umgebung_erzeugen(); !ok) innen->fatal(ok.error());
      }
      // No download came of the failed navigation: the connection is missing.
      if (innen && w == ersatz_uhr) innen->ersatz_zeigen();
      // Still here long after the end for the installer: it did not start,
      // and the user keeps working in a window with its page again.
      if (innen && w == wiederkehr_uhr) {
        KillTimer(hwnd, wiederkehr_uhr);
        if (!innen->ansicht)
          if (auto ok = innen->umgebung_erzeugen(); !ok) innen->hinweis_zeigen(aufgegeben_text);
      }
      return 0;
    case WM_COMMAND:
      if (innen && LOWORD(w) == hinweis_knopf_id) innen->hinweis_geklickt();
      return 0;
    case WM_CTLCOLORSTATIC:
      // The notice on the window's own background.
      SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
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
    case ausfall_nachricht:
      if (innen) innen->massnahme(static_cast<Massnahme>(w), l != 0);
      return 0;
    case vollbild_nachricht:
      if (innen) innen->vollbild_tun(static_cast<VollbildTat>(w));
      return 0;
    case ende_nachricht: {
      if (!innen) return 0;
      sichern(*innen);
      UINT32 pid = 0;
      if (innen->ansicht) innen->ansicht->get_BrowserProcessId(&pid);
      innen->ansicht_schliessen();
      SetTimer(hwnd, wiederkehr_uhr, wiederkehr_ms, nullptr);
      return static_cast<LRESULT>(pid);
    }
    case WM_QUERYENDSESSION:
      // Logging off ends the process without WM_CLOSE: the window's place
      // is written now.
      if (innen) sichern(*innen);
      return TRUE;
    case WM_ENDSESSION:
      if (innen && w) sichern(*innen);
      return 0;
    case WM_CLOSE:
      if (innen && !innen->schliessen_erlaubt()) return 0;
      // The ordinary end: the geometry file gets the window as it is now.
      if (innen) sichern(*innen);
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      if (innen) {
        innen->weg = true;
        innen->ansicht_schliessen();
      }
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, nachricht, w, l);
}

}  // namespace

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

void Fenster::Innen::fatal(std::string_view text) {
  start_fehler_melden(text);
  PostQuitMessage(fataler_code);
}

void Fenster::Innen::groesse_anpassen() {
  RECT r;
  GetClientRect(hwnd, &r);
  if (hinweis_an) {
    // A strip along the top; the page moves down so the notice covers none
    // of it.
    constexpr int rand = 8, knopf = 120;
    SetWindowPos(hinweis_knopf, HWND_TOP, r.right - knopf - rand, rand, knopf,
                 hinweis_hoehe - 2 * rand, SWP_NOACTIVATE);
    SetWindowPos(hinweis_text, HWND_TOP, rand, rand + 5, r.right - knopf - 3 * rand,
                 hinweis_hoehe - 2 * rand - 5, SWP_NOACTIVATE);
    r.top = hinweis_hoehe;
  }
  if (steuerung) steuerung->put_Bounds(r);
}

std::string Fenster::Innen::seite() const {
  LPWSTR roh = nullptr;
  if (!ansicht || FAILED(ansicht->get_Source(&roh))) return {};
  CoTaskSpeicher<wchar_t> frei(roh);
  return roh ? als_shell_url(schmal(roh)) : std::string();
}

void Fenster::Innen::fokus() {
  // Keys reach the page only through the engine's own window.
  if (steuerung && !hinweis_an) steuerung->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void Fenster::Innen::skript(const std::string& text) {
  if (ansicht) ansicht->ExecuteScript(breit(text).c_str(), nullptr);
}

void Fenster::Innen::antworten(const std::string& text) {
  if (ansicht) ansicht->PostWebMessageAsString(breit(text).c_str());
}

std::expected<void, std::string> Fenster::Innen::umgebung_erzeugen() {
  auto* fertig = rueckruf<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                          ICoreWebView2Environment*>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [this](HRESULT h, ICoreWebView2Environment* u) { return umgebung_fertig(h, u); });
  const HRESULT hr = erzeugen(nullptr, (daten_ordner / L"EBWebView").c_str(), nullptr, fertig);
  fertig->Release();
  if (FAILED(hr)) return std::unexpected(laufzeit_fehlt(hr));
  return {};
}

void Fenster::Innen::erzeugung_gescheitert(HRESULT hr) {
  // The window went while the engine was starting: an ordinary end.
  if (weg || !IsWindow(hwnd)) return;
  if (ordner_belegt(hr) && !std::exchange(erneut_versucht, true)) {
    SetTimer(hwnd, neuversuch_uhr, neuversuch_ms, nullptr);
    return;
  }
  // After a crash the window stays, with the way back in it.
  if (lief_schon) {
    hinweis_zeigen(aufgegeben_text);
    return;
  }
  fatal(laufzeit_fehlt(hr));
}

HRESULT Fenster::Innen::umgebung_fertig(HRESULT hr, ICoreWebView2Environment* neu) {
  if (FAILED(hr) || !neu) {
    erzeugung_gescheitert(FAILED(hr) ? hr : E_POINTER);
    return S_OK;
  }
  if (weg) return S_OK;
  umgebung = Com<ICoreWebView2Environment>::geliehen(neu);
  auto* fertig = rueckruf<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                          ICoreWebView2Controller*>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [this](HRESULT h, ICoreWebView2Controller* c) { return steuerung_fertig(h, c); });
  const HRESULT gestartet = umgebung->CreateCoreWebView2Controller(hwnd, fertig);
  fertig->Release();
  if (FAILED(gestartet)) erzeugung_gescheitert(gestartet);
  return S_OK;
}

HRESULT Fenster::Innen::steuerung_fertig(HRESULT hr, ICoreWebView2Controller* neu) {
  if (FAILED(hr) || !neu) {
    erzeugung_gescheitert(FAILED(hr) ? hr : E_POINTER);
    return S_OK;
  }
  if (weg) {
    neu->Close();
    return S_OK;
  }
  steuerung = Com<ICoreWebView2Controller>::geliehen(neu);
  if (FAILED(steuerung->get_CoreWebView2(ansicht.put())) || !ansicht) {
    steuerung = {};
    erzeugung_gescheitert(E_NOINTERFACE);
    return S_OK;
  }
  lief_schon = true;
  erneut_versucht = false;
  grundfarbe_setzen();
  if (IsIconic(hwnd)) steuerung->put_IsVisible(FALSE);
  groesse_anpassen();
  Com<ICoreWebView2Settings> einstellungen;
  if (SUCCEEDED(ansicht->get_Settings(einstellungen.put())) && einstellungen) {
    // A crashed page is met by this window, not by the engine's own page.
    einstellungen->put_IsBuiltInErrorPageEnabled(FALSE);
    // The engine's menus stay (Cut, Copy, Paste, spelling suggestions);
    // "Inspect", the developer tools and the address in the corner are for
    // whoever builds pages (the demo), not for the dashboard's users.
    constexpr BOOL werkzeuge = konfiguration::entwicklerwerkzeuge ? TRUE : FALSE;
    einstellungen->put_AreDevToolsEnabled(werkzeuge);
    einstellungen->put_AreDefaultContextMenusEnabled(TRUE);
    einstellungen->put_IsStatusBarEnabled(werkzeuge);
  }
  tasten_anmelden();
  zoom_anmelden();
  vollbild_anmelden();
  erlaubnis_anmelden();
  ereignisse_anmelden();
  fokus();
  skripte_und_seite();
  return S_OK;
}

void Fenster::Innen::skripte_und_seite() {
  // Page API and link clicks first, then the bridge script; each for
  // top-level documents only (the engine runs these in every frame). The
  // engine takes them asynchronously: the page is opened once all three are
  // in place, or its first document would run without them.
  const std::string nur_oben = "if (window === window.top) {\n";
  const std::string skripte[] = {seiten_api(),
                                 nur_oben + std::string(eingebettet::oeffner_klick) + "\n}",
                                 nur_oben + plan.init_skript + "\n}"};
  skripte_offen = static_cast<int>(std::size(skripte));
  ICoreWebView2* fuer = ansicht.get();
  for (const std::string& s : skripte) {
    auto* fertig =
        rueckruf<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT,
                 LPCWSTR>(IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                          [this, fuer](HRESULT, LPCWSTR) {
                            // A web view rebuilt meanwhile counts its own scripts.
                            if (fuer != ansicht.get() || --skripte_offen != 0) return S_OK;
                            ansicht->Navigate(breit(ziel).c_str());
                            return S_OK;
                          });
    if (FAILED(ansicht->AddScriptToExecuteOnDocumentCreated(breit(s).c_str(), fertig)))
      --skripte_offen;
    fertig->Release();
  }
  if (skripte_offen == 0) ansicht->Navigate(breit(ziel).c_str());
}

void Fenster::Innen::ausfall(COREWEBVIEW2_PROCESS_FAILED_KIND art) {
  const Massnahme m = waechter.melden(art_von(art), std::chrono::steady_clock::now());
  // Acted on outside the engine's event: closing a web view from within its
  // own handler is asking for trouble.
  if (m != Massnahme::nichts)
    PostMessageW(hwnd, ausfall_nachricht, static_cast<WPARAM>(m),
                 art == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
}

void Fenster::Innen::massnahme(Massnahme m, bool browser_tot) {
  switch (m) {
    case Massnahme::nichts:
      return;
    case Massnahme::neu_laden:
      if (ansicht) ansicht->Navigate(breit(ziel).c_str());
      return;
    case Massnahme::neu_aufbauen:
      ansicht_schliessen();
      if (auto ok = umgebung_erzeugen(); !ok) hinweis_zeigen(aufgegeben_text);
      return;
    case Massnahme::haengt_zeigen:
      hinweis_zeigen(haengt_text);
      return;
    case Massnahme::aufgeben: {
      // A dead browser process takes its web view with it; a page's crash
      // leaves the web view to reload in.
      if (browser_tot) ansicht_schliessen();
      hinweis_zeigen(aufgegeben_text);
      return;
    }
  }
}

void Fenster::Innen::ansicht_schliessen() {
  start_id.reset();
  // A page's fullscreen ends with its engine, which no longer says so.
  if (vollbild.seite && !weg) {
    vollbild.seite = false;
    vollbild_anwenden();
  }
  if (steuerung) steuerung->Close();
  ansicht = {};
  steuerung = {};
  umgebung = {};
}

void Fenster::Innen::ersatz_vormerken(const std::string& url) {
  ersatz_fuer = url;
  SetTimer(hwnd, ersatz_uhr, ersatz_ms, nullptr);
}

void Fenster::Innen::ersatz_verwerfen() {
  if (std::exchange(ersatz_fuer, "").empty()) return;
  KillTimer(hwnd, ersatz_uhr);
}

// The start page in the place of the company page that could not be
// reached, that page's address after its "#": it says so there and offers
// the way back (try again, by itself too, or another company).
void Fenster::Innen::ersatz_zeigen() {
  KillTimer(hwnd, ersatz_uhr);
  const std::string url = std::exchange(ersatz_fuer, "");
  if (url.empty() || !ansicht) return;
  ansicht->Navigate(
      breit(als_webview2_url(std::string(konfiguration::startseite) + "#" + url)).c_str());
}

void Fenster::Innen::hinweis_zeigen(std::string_view text) {
  const HINSTANCE modul = GetModuleHandleW(nullptr);
  if (!hinweis_text) {
    hinweis_text = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                   hwnd, nullptr, modul, nullptr);
    hinweis_knopf = CreateWindowExW(0, L"BUTTON", breit(neu_laden_text).c_str(),
                                    WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(hinweis_knopf_id)),
                                    modul, nullptr);
    const auto schrift = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(hinweis_text, WM_SETFONT, schrift, TRUE);
    SendMessageW(hinweis_knopf, WM_SETFONT, schrift, TRUE);
  }
  SetWindowTextW(hinweis_text, breit(text).c_str());
  hinweis_an = true;
  ShowWindow(hinweis_text, SW_SHOW);
  ShowWindow(hinweis_knopf, SW_SHOW);
  groesse_anpassen();
  SetFocus(hinweis_knopf);
}

void Fenster::Innen::hinweis_verbergen() {
  if (!std::exchange(hinweis_an, false)) return;
  ShowWindow(hinweis_text, SW_HIDE);
  ShowWindow(hinweis_knopf, SW_HIDE);
  groesse_anpassen();
  fokus();
}

void Fenster::Innen::hinweis_geklickt() {
  hinweis_verbergen();
  waechter.vergessen();
  if (!ansicht) {
    erneut_versucht = false;
    if (auto ok = umgebung_erzeugen(); !ok) hinweis_zeigen(aufgegeben_text);
    return;
  }
  ansicht->Navigate(breit(ziel).c_str());
}

Fenster::Fenster(std::unique_ptr<Innen> innen) : innen_(std::move(innen)) {}

Fenster::~Fenster() {
  innen_->ansicht_schliessen();
  if (innen_->hwnd) DestroyWindow(innen_->hwnd);
}

HWND Fenster::hwnd() const { return innen_->hwnd; }

void Fenster::nach_vorn() {
  // Failures are of no consequence: the user can still switch to it.
  if (IsIconic(innen_->hwnd)) ShowWindow(innen_->hwnd, SW_RESTORE);
  SetForegroundWindow(innen_->hwnd);
  innen_->fokus();
}

void Fenster::vor_dem_ende() const {
  DWORD_PTR pid = 0;
  if (!SendMessageTimeoutW(innen_->hwnd, ende_nachricht, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                           browser_ende_ms, &pid) ||
      pid == 0)
    return;
  // The engine lets go of its data folder when its browser process ends.
  if (HANDLE prozess = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid))) {
    WaitForSingleObject(prozess, browser_ende_ms);
    CloseHandle(prozess);
  }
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
  innen->daten_ordner = daten_ordner;
  innen->ziel = als_webview2_url(plan.inhalt);
  innen->vorverbindung = vorverbindungs_kopf(plan.vorverbinden);

  // The loader beside the program, by its full path: never one that the
  // search order would find elsewhere.
  innen->loader = LoadLibraryExW(loader.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!innen->loader) return std::unexpected(laufzeit_fehlt(HRESULT_FROM_WIN32(GetLastError())));
  innen->erzeugen = reinterpret_cast<Umgebung_erzeugen>(reinterpret_cast<void*>(
      GetProcAddress(innen->loader, "CreateCoreWebView2EnvironmentWithOptions")));
  if (!innen->erzeugen) return std::unexpected(laufzeit_fehlt(HRESULT_FROM_WIN32(GetLastError())));

  const HINSTANCE modul = GetModuleHandleW(nullptr);
  WNDCLASSEXW klasse{};
  klasse.cbSize = sizeof klasse;
  klasse.lpfnWndProc = fensterprozedur;
  klasse.hInstance = modul;
  klasse.hIcon = programm_symbol(false, GetDpiForSystem());
  klasse.hIconSm = programm_symbol(true, GetDpiForSystem());
  klasse.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  klasse.hbrBackground = grund_pinsel();
  klasse.lpszClassName = fensterklasse;
  RegisterClassExW(&klasse);

  innen->hwnd = CreateWindowExW(0, fensterklasse, breit(plan.titel).c_str(),
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, modul, innen.get());
  if (!innen->hwnd) return std::unexpected(systemfehler(static_cast<int>(GetLastError())));
  symbole_setzen(innen->hwnd);
  // The inner size in logical pixels at the DPI of the monitor it opened on.
  const UINT dpi = GetDpiForWindow(innen->hwnd);
  RECT r{0, 0, MulDiv(plan.breite, static_cast<int>(dpi), 96),
         MulDiv(plan.hoehe, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  SetWindowPos(innen->hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  innen->roaming_ordner = roaming_ordner;
  innen->zoom = zoom_laden(roaming_ordner);
  innen->geometrie = std::make_unique<Geometrie>(roaming_ordner);
  if (innen->geometrie->anwenden(innen->hwnd, plan.label)) {
    innen->vollbild.eigenes = true;
    innen->vollbild_anwenden();
  }

  if (auto ok = innen->umgebung_erzeugen(); !ok) {
    DestroyWindow(innen->hwnd);
    innen->hwnd = nullptr;
    return std::unexpected(ok.error());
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
