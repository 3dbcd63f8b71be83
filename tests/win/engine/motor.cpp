// A stand-in for the WebView2 runtime, loaded by the real program in place
// of WebView2Loader.dll. It models what the SDK's documentation says the
// engine does (asynchronous creation and document scripts, cancelled
// navigations that still complete, redirects that start again, a browser
// process that dies for good), runs no page of its own, and reports every
// call to the test, which plays the pages through the commands below.
// The engine's C interfaces first: they decide how windows.h declares COM.
#include "engine/argumente.h"
#include "engine/kanal.h"
// clang-format off
#include <shlobj.h>
// clang-format on

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace attrappe {

namespace {

using json = nlohmann::json;

// One browser process: what dies with it.
struct Browser {
  // The environment, its controller and its view share this object, so a death noted through one
  // is seen by the others.
  bool tot = false;
};

// bereit turns true only after the delay in AddScriptToExecuteOnDocumentCreated. Until then laden
// leaves the script out of new documents.
struct Skript {
  std::wstring id, text;
  bool bereit = false;
};

// Holds just the switches that the program has set. One without an entry reads as on.
struct Einstellungen : Kopf {
  std::map<std::string, bool> werte;
};

// What raises events: the web view and its controller.
struct Quelle : Kopf {
  // Handlers by event name, in the order of their registration. Each entry owns one reference,
  // released by abmelden or by the destructor.
  std::map<std::string, std::vector<std::pair<INT64, IUnknown*>>> ereignisse;
  // Counts up and is not reset by a removal, so a token stays unique across all events of this
  // object.
  INT64 marken = 0;
  ~Quelle() {
    for (auto& [name, liste] : ereignisse)
      for (auto& [marke, h] : liste) h->lpVtbl->Release(h);
  }

  // The name is the key that ausloesen looks up, so both must spell it alike. The first
  // registration on an object gets the token 1.
  HRESULT anmelden(const char* name, IUnknown* h, EventRegistrationToken* marke) {
    if (!h) return E_INVALIDARG;
    h->lpVtbl->AddRef(h);
    ereignisse[name].emplace_back(++marken, h);
    if (marke) marke->value = marken;
    return S_OK;
  }
  // The token is sought in the list of this one event. An unknown one changes nothing and still
  // gives S_OK.
  HRESULT abmelden(const char* name, EventRegistrationToken marke) {
    auto& liste = ereignisse[name];
    for (auto it = liste.begin(); it != liste.end(); ++it)
      if (it->first == marke.value) {
        it->second->lpVtbl->Release(it->second);
        liste.erase(it);
        break;
      }
    return S_OK;
  }
  // Calls the handlers directly, with this object as the sender. When it returns they have run, so
  // the caller can read what they stored in argumente. The argument object stays the caller's to
  // release.
  void ausloesen(const char* name, Kopf* argumente) {
    const auto liste = ereignisse[name];  // a handler may remove itself
    for (const auto& [marke, h] : liste) rufen(h, this, argumente);
  }
};

struct Ansicht;

// Owns one reference to ansicht, the one ansicht_bauen returned. eltern is merely remembered, and
// the window may be gone before this object is.
struct Steuerung : Quelle {
  std::shared_ptr<Browser> browser;
  Ansicht* ansicht = nullptr;
  HWND eltern = nullptr;
  RECT grenzen{};
  bool sichtbar = true, geschlossen = false;
  // The zoom shown, and the one the host put last: a user's own zoom lasts
  // until the next navigation, the host's stays (and Ctrl+0 returns to it).
  double faktor = 1.0, host_faktor = 1.0;
  // What it paints where no page is: white until the host says otherwise.
  COREWEBVIEW2_COLOR grund{255, 255, 255, 255};
  ~Steuerung();
};

// Owns one reference each to umgebung and einstellungen. quelle changes only when a document has
// really loaded, so a cancelled or failed navigation leaves the old address.
struct Ansicht : Quelle {
  std::shared_ptr<Browser> browser;
  Kopf* umgebung = nullptr;
  Einstellungen* einstellungen = nullptr;
  std::vector<Skript> skripte;
  std::vector<std::wstring> filter;
  std::wstring quelle;
  UINT64 navigationen = 0;
  bool vollbild = false;  // a page's element is fullscreen
  // The page has unsaved input: a navigation asks the user first, with the
  // engine's own dialog, and waits for the answer.
  bool fragt = false;
  // Set while a Navigate waits for the user's answer. The command "verlassen_antwort" empties it
  // again.
  std::optional<std::wstring> fragt_fuer;
  ~Ansicht();
};

// What the test set up for this process.
json einrichtung = json::object();
// Addresses whose loads fail, hang, or turn out to be a file to save.
std::vector<std::wstring> scheitern, haengen, als_download;
int erzeugen_fehler = 0;  // how many controller creations still fail
HWND hauptfenster = nullptr;
IUnknown* offene_erzeugung = nullptr;  // a controller creation under way
// Holds no reference. The destructor of Steuerung resets it, so it does not outlive its object.
Steuerung* aktuell = nullptr;

// A star at the end makes the rest a prefix: "abc*" fits "abc" and "abcd", and "*" alone fits
// everything. Elsewhere a star is an ordinary character, and an empty pattern fits only the empty
// text.
bool passt(const std::wstring& muster, const std::wstring& text) {
  if (muster.empty() || muster.back() != L'*') return muster == text;
  return text.starts_with(muster.substr(0, muster.size() - 1));
}

bool eine_passt(const std::vector<std::wstring>& muster, const std::wstring& text) {
  for (const auto& m : muster)
    if (passt(m, text)) return true;
  return false;
}

// A value that is no array gives an empty list, and elements that are no strings are skipped, so
// neither throws.
std::vector<std::wstring> breite_liste(const json& liste) {
  std::vector<std::wstring> aus;
  if (liste.is_array())
    for (const auto& e : liste)
      if (e.is_string()) aus.push_back(breit(e.get<std::string>()));
  return aus;
}

void ende_melden(Ansicht* a, UINT64 id, bool ok, COREWEBVIEW2_WEB_ERROR_STATUS status,
                 const std::wstring& uri) {
  auto* e = navigation_endet();
  e->ok = ok;
  e->status = status;
  e->id = id;
  // Sent before the handlers run, so the test sees the end of the navigation ahead of the calls
  // the program makes in answer to it.
  melden({{"ereignis", "navigation_ende"},
          {"uri", schmal(uri)},
          {"ok", ok},
          {"status", static_cast<int>(status)},
          {"id", id}});
  a->ausloesen("NavigationCompleted", e);
  lassen(e);
}

// Declared here because laden turns some navigations into downloads.
void download(Ansicht* a, const json& b);

void zoom_setzen(Steuerung* st, double faktor) {
  // An unchanged factor raises no event, so a handler that puts the same value again does not set
  // off a loop.
  if (faktor == st->faktor) return;
  // Stored before the event, so a handler that asks for the factor gets the new one.
  st->faktor = faktor;
  melden({{"ereignis", "zoom"}, {"faktor", faktor}});
  st->ausloesen("ZoomFactorChanged", nullptr);
}

// The engine's own zoom steps, for the keys and the wheel it handles.
double engine_schritt(double jetzt, int richtung) {
  static constexpr double stufen[] = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                      1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
  // Takes the nearest step beyond the present factor; the margin of 0.001 keeps a step from being
  // found again through rounding. From 1.0 the way up leads to 1.1 and the way down to 0.9. A
  // factor between two steps, such as 1.2, goes to 1.25 or 1.1.
  if (richtung > 0) {
    for (double s : stufen)
      if (s > jetzt + 0.001) return s;
    // At the top step there is nothing larger and the factor stays, so zoom_setzen does nothing.
    return jetzt;
  }
  for (auto it = std::rbegin(stufen); it != std::rend(stufen); ++it)
    if (*it < jetzt - 0.001) return *it;
  return jetzt;
}

void vollbild_setzen(Ansicht* a, bool an) {
  // Just a real change is reported. The event has no arguments, so the handler asks
  // get_ContainsFullScreenElement, which already gives the new value.
  if (a->vollbild == an) return;
  a->vollbild = an;
  melden({{"ereignis", "vollbild_seite"}, {"an", an}});
  a->ausloesen("ContainsFullScreenElementChanged", nullptr);
}

// One main-frame navigation as the engine runs it: NavigationStarting for
// the address and again for every redirect (same id, IsRedirected), the
// built-in page's request, the new document with the scripts ready by then,
// NavigationCompleted, also for a cancelled or failed one.
void laden(Ansicht* a, const std::wstring& uri, bool nutzer, std::vector<std::wstring> spruenge) {
  // A dead browser starts nothing: neither a start nor an end is raised.
  if (a->browser->tot) return;
  const UINT64 id = ++a->navigationen;
  // With uri A and the redirects B and C, NavigationStarting comes three times under one id: for A
  // with umgeleitet false, then for B and C with it true.
  std::vector<std::wstring> kette{uri};
  kette.insert(kette.end(), spruenge.begin(), spruenge.end());
  for (size_t i = 0; i < kette.size(); ++i) {
    auto* b = navigation_beginnt();
    b->uri = kette[i];
    b->nutzer = nutzer;
    b->umgeleitet = i > 0;
    b->id = id;
    a->ausloesen("NavigationStarting", b);
    // Read before lassen, which may free the object.
    const bool abgebrochen = b->abbrechen;
    lassen(b);
    // Sent after the handlers, since it carries their decision.
    melden({{"ereignis", "navigation_start"},
            {"uri", schmal(kette[i])},
            {"umgeleitet", i > 0},
            {"abgebrochen", abgebrochen},
            {"id", id}});
    // Cancelling any address of the chain ends the whole navigation. The end is reported for that
    // address, and the ones after it are not tried.
    if (abgebrochen) {
      ende_melden(a, id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, kette[i]);
      return;
    }
  }
  // The lists below are compared with the last address alone; those it was redirected from play no
  // part.
  const std::wstring ziel = kette.back();
  // A hanging load has started but raises no NavigationCompleted.
  if (eine_passt(haengen, ziel)) return;
  if (eine_passt(scheitern, ziel)) {
    ende_melden(a, id, false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED, ziel);
    return;
  }
  if (eine_passt(als_download, ziel)) {
    // A navigation that becomes a download is reported failed first, and
    // the download starts after it (as the runtime is reported to do).
    ende_melden(a, id, false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED, ziel);
    download(a, {{"uri", schmal(ziel)}, {"name", "bericht.pdf"}});
    return;
  }
  // The event comes just for addresses that the program registered through
  // AddWebResourceRequestedFilter.
  if (eine_passt(a->filter, ziel)) {
    auto* r = anfrage_argumente();
    // Handed over with its first reference, which the destructor of AnfrageArgumente drops.
    r->anfrage = anfrage();
    r->anfrage->uri = ziel;
    a->ausloesen("WebResourceRequested", r);
    // Without an answer from the program the report holds the address alone, so the test can tell
    // the two cases apart.
    json bericht = {{"ereignis", "antwort"}, {"uri", schmal(ziel)}};
    if (r->antwort)
      bericht.update({{"status", r->antwort->status},
                      {"kopf", schmal(r->antwort->kopf)},
                      {"inhalt", r->antwort->inhalt}});
    melden(bericht);
    lassen(r);
  }
  // From here on the navigation has succeeded. The source is set before the events below, so their
  // handlers already read the new address.
  a->quelle = ziel;
  // The new document has no unsaved input yet, so the next Navigate does not ask.
  a->fragt = false;
  // A new document: a page's fullscreen ends, and a user's zoom with it.
  vollbild_setzen(a, false);
  // Only the current controller's zoom is reset, and only if it shows this view. The base is the
  // factor the host put last, not 1.0.
  if (aktuell && aktuell->ansicht == a) zoom_setzen(aktuell, aktuell->host_faktor);
  // Scripts still waiting out their delay are missing from this list, which shows the test a
  // navigation that started too early.
  json bereit = json::array();
  for (const auto& s : a->skripte)
    if (s.bereit) bereit.push_back(schmal(s.text));
  melden({{"ereignis", "dokument"}, {"uri", schmal(ziel)}, {"skripte", bereit}});
  ende_melden(a, id, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, ziel);
}

Einstellungen* einstellungen() {
  // Up to the third version, which holds the browser's keys.
  using S = ICoreWebView2Settings3;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2Settings3Vtbl>();
// Makes a put_ and get_ pair for one switch. The name is pasted into the slot's name and also
// serves, as text, as the key in werte, so the two methods cannot drift apart. A switch that was
// not put reads as TRUE.
#define SCHALTER(Name)                                                 \
  t.put_##Name = [](S* s, BOOL wert) {                                 \
    von<Einstellungen>(s)->werte[#Name] = wert != FALSE;               \
    melden({{"ruf", "Settings.put_" #Name}, {"wert", wert != FALSE}}); \
    return S_OK;                                                       \
  };                                                                   \
  t.get_##Name = [](S* s, BOOL* aus) {                                 \
    const auto& w = von<Einstellungen>(s)->werte;                      \
    *aus = !w.contains(#Name) || w.at(#Name);                          \
    return S_OK;                                                       \
  };
    // Each name must match a slot of the settings interface exactly, or the pasted put_ and get_
    // do not compile.
    SCHALTER(IsScriptEnabled)
    SCHALTER(IsWebMessageEnabled)
    SCHALTER(AreDefaultScriptDialogsEnabled)
    SCHALTER(IsStatusBarEnabled)
    SCHALTER(AreDevToolsEnabled)
    SCHALTER(AreDefaultContextMenusEnabled)
    SCHALTER(AreHostObjectsAllowed)
    SCHALTER(IsZoomControlEnabled)
    SCHALTER(IsBuiltInErrorPageEnabled)
    SCHALTER(AreBrowserAcceleratorKeysEnabled)
#undef SCHALTER
    return t;
  }();
  // One pointer answers for all three versions, because each later interface begins with the slots
  // of the one before.
  return neu<Einstellungen>(&tisch, {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2,
                                     &IID_ICoreWebView2Settings3});
}

// The answer to calls that need a living browser: after Close, or after the browser process was
// reported gone.
HRESULT tot_fehler() { return HRESULT_FROM_WIN32(ERROR_INVALID_STATE); }

// Returns the view with one reference, which the controller takes over. The view holds a reference
// to the environment and creates its own settings.
Ansicht* ansicht_bauen(std::shared_ptr<Browser> browser, Kopf* umgebung) {
  using S = ICoreWebView2_4;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2_4Vtbl>();
// Makes the add_ and remove_ pair for one event, with its name as the key in ereignisse. The call
// is reported before the registration, so the test sees the order in which the program registers.
#define EREIGNIS(Name, Handler)                                                 \
  t.add_##Name = [](S* s, Handler* h, EventRegistrationToken* m) {              \
    melden({{"ruf", "add_" #Name}});                                            \
    return von<Ansicht>(s)->anmelden(#Name, reinterpret_cast<IUnknown*>(h), m); \
  };                                                                            \
  t.remove_##Name = [](S* s, EventRegistrationToken m) {                        \
    return von<Ansicht>(s)->abmelden(#Name, m);                                 \
  };
    // ContentLoading, SourceChanged and some others below can be registered although nothing here
    // raises them. The program gets a token for them like for the rest.
    EREIGNIS(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    EREIGNIS(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
    EREIGNIS(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
    EREIGNIS(SourceChanged, ICoreWebView2SourceChangedEventHandler)
    EREIGNIS(HistoryChanged, ICoreWebView2HistoryChangedEventHandler)
    EREIGNIS(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    EREIGNIS(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
    EREIGNIS(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)
    EREIGNIS(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
    EREIGNIS(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
    EREIGNIS(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
    EREIGNIS(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
    EREIGNIS(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
    EREIGNIS(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
    EREIGNIS(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)
    EREIGNIS(DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler)
    EREIGNIS(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
    EREIGNIS(ContainsFullScreenElementChanged,
             ICoreWebView2ContainsFullScreenElementChangedEventHandler)
#undef EREIGNIS
    t.get_ContainsFullScreenElement = [](S* s, BOOL* aus) {
      *aus = von<Ansicht>(s)->vollbild ? TRUE : FALSE;
      return S_OK;
    };
    t.get_Settings = [](S* s, ICoreWebView2Settings** aus) {
      Kopf* e = von<Ansicht>(s)->einstellungen;
      // The settings are handed out with a reference of their own, which the caller releases.
      halten(e);
      *aus = als<ICoreWebView2Settings>(e);
      return S_OK;
    };
    t.get_Source = [](S* s, LPWSTR* aus) { return text_geben(von<Ansicht>(s)->quelle, aus); };
    t.Navigate = [](S* s, LPCWSTR uri) {
      auto* a = von<Ansicht>(s);
      // Reported ahead of the check for a dead browser, so the test also sees calls that fail.
      melden({{"ruf", "Navigate"}, {"uri", schmal(uri ? uri : L"")}});
      if (a->browser->tot) return tot_fehler();
      if (a->fragt) {
        // The page's beforeunload runs before the navigation starts: no
        // event until the user answers, and none at all if the user stays.
        a->fragt_fuer = uri ? uri : L"";
        melden({{"ereignis", "verlassen_frage"}, {"uri", schmal(*a->fragt_fuer)}});
        // Navigate still answers S_OK while the question is open. A second call before the answer
        // replaces the remembered address.
        return S_OK;
      }
      // Keeps the view alive until the task has run, even if the program lets go of its controller
      // meanwhile. The task drops the reference.
      halten(a);
      // Put off so that no navigation event arrives inside the call to Navigate. The address is
      // copied, because the caller's pointer need not outlive the call.
      spaeter([a, ziel = std::wstring(uri ? uri : L"")] {
        laden(a, ziel, false, {});
        lassen(a);
      });
      return S_OK;
    };
    t.Reload = [](S* s) {
      auto* a = von<Ansicht>(s);
      melden({{"ruf", "Reload"}, {"uri", schmal(a->quelle)}});
      if (a->browser->tot) return tot_fehler();
      halten(a);
      // The address is read when the task runs, so a navigation that finishes in between is the
      // one loaded again.
      spaeter([a] {
        laden(a, a->quelle, false, {});
        lassen(a);
      });
      return S_OK;
    };
    t.Stop = [](S*) {
      melden({{"ruf", "Stop"}});
      return S_OK;
    };
    t.AddScriptToExecuteOnDocumentCreated =
        [](S* s, LPCWSTR text,
           ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* h) {
          auto* a = von<Ansicht>(s);
          // Scripts are not removed from the list, so its length gives unique ids: "skript-1",
          // then "skript-2".
          const std::wstring id = L"skript-" + std::to_wstring(a->skripte.size() + 1);
          a->skripte.push_back({id, text ? text : L"", false});
          melden({{"ruf", "AddScriptToExecuteOnDocumentCreated"}, {"id", schmal(id)}});
          auto* fertig = reinterpret_cast<IUnknown*>(h);
          // The handler is optional. If there is one, it needs a reference of its own to survive
          // the delay.
          if (fertig) fertig->lpVtbl->AddRef(fertig);
          halten(a);
          // The script is ready only once the engine has taken it, a moment
          // later; a navigation started before then may miss it.
          spaeter(
              [a, id, fertig] {
                // Sought by id, because further scripts may have been added meanwhile and moved
                // the vector's elements.
                for (auto& sk : a->skripte)
                  if (sk.id == id) sk.bereit = true;
                if (fertig) {
                  // The id belongs to the task, so it is valid during this call. A handler that
                  // wants to keep it has to copy it.
                  vollenden(fertig, S_OK, const_cast<wchar_t*>(id.c_str()));
                  fertig->lpVtbl->Release(fertig);
                }
                lassen(a);
              },
              einrichtung.value("skript_ms", 150u));
          return S_OK;
        };
    // No script is run: the text goes to the test, and a handler gets the JSON text null as its
    // result, later from the message loop.
    t.ExecuteScript = [](S* s, LPCWSTR text, ICoreWebView2ExecuteScriptCompletedHandler* h) {
      auto* a = von<Ansicht>(s);
      melden({{"ruf", "ExecuteScript"}, {"skript", schmal(text ? text : L"")}});
      if (a->browser->tot) return tot_fehler();
      // The one page script whose effect the engine itself shows.
      if (text &&
          std::wstring_view(text).find(L"document.exitFullscreen()") != std::wstring_view::npos) {
        // The fullscreen ends in a task of its own, so the event does not arrive inside
        // ExecuteScript. The view is held until then.
        halten(a);
        spaeter([a] {
          vollbild_setzen(a, false);
          lassen(a);
        });
      }
      if (auto* fertig = reinterpret_cast<IUnknown*>(h)) {
        fertig->lpVtbl->AddRef(fertig);
        spaeter([fertig] {
          vollenden(fertig, S_OK, const_cast<wchar_t*>(L"null"));
          fertig->lpVtbl->Release(fertig);
        });
      }
      return S_OK;
    };
    t.PostWebMessageAsString = [](S* s, LPCWSTR text) {
      melden({{"ruf", "PostWebMessageAsString"}, {"text", schmal(text ? text : L"")}});
      // The text was reported just before, even when the browser is dead and the call fails.
      return von<Ansicht>(s)->browser->tot ? tot_fehler() : S_OK;
    };
    t.AddWebResourceRequestedFilter = [](S* s, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) {
      // The resource context is ignored and the address pattern alone decides, read by the rules
      // of passt.
      von<Ansicht>(s)->filter.push_back(uri ? uri : L"");
      melden({{"ruf", "AddWebResourceRequestedFilter"}, {"uri", schmal(uri ? uri : L"")}});
      return S_OK;
    };
    t.get_BrowserProcessId = [](S*, UINT32* aus) {
      // No process of its own: the browser lives in this one.
      *aus = 0;
      return S_OK;
    };
    return t;
  }();
  auto* a = neu<Ansicht>(&tisch, {&IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3,
                                  &IID_ICoreWebView2_4});
  a->browser = std::move(browser);
  a->umgebung = umgebung;
  // Balanced by the destructor of Ansicht: the environment lives at least as long as its view.
  halten(umgebung);
  a->einstellungen = einstellungen();
  return a;
}

// The settings came with their first reference, the environment with an added one. The handlers
// are released afterwards by the base class.
Ansicht::~Ansicht() {
  if (einstellungen) lassen(einstellungen);
  if (umgebung) lassen(umgebung);
}

// aktuell holds no reference, so it has to be reset here before the object goes. Commands that
// need a controller are then skipped.
Steuerung::~Steuerung() {
  if (aktuell == this) aktuell = nullptr;
  if (ansicht) lassen(ansicht);
}

// Returns the controller with one reference, for the creation task to drop once the program's
// handler has run. It owns a view of its own.
Steuerung* steuerung_bauen(std::shared_ptr<Browser> browser, Kopf* umgebung, HWND eltern) {
  using S = ICoreWebView2Controller;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2ControllerVtbl>();
    t.get_IsVisible = [](S* s, BOOL* aus) {
      *aus = von<Steuerung>(s)->sichtbar;
      return S_OK;
    };
    t.put_IsVisible = [](S* s, BOOL wert) {
      von<Steuerung>(s)->sichtbar = wert != FALSE;
      melden({{"ruf", "put_IsVisible"}, {"wert", wert != FALSE}});
      return S_OK;
    };
    t.get_Bounds = [](S* s, RECT* aus) {
      *aus = von<Steuerung>(s)->grenzen;
      return S_OK;
    };
    t.put_Bounds = [](S* s, RECT r) {
      von<Steuerung>(s)->grenzen = r;
      melden({{"ruf", "put_Bounds"}, {"rechteck", {r.left, r.top, r.right, r.bottom}}});
      return S_OK;
    };
    t.MoveFocus = [](S* s, COREWEBVIEW2_MOVE_FOCUS_REASON grund) {
      melden({{"ruf", "MoveFocus"}, {"grund", static_cast<int>(grund)}});
      return von<Steuerung>(s)->browser->tot ? tot_fehler() : S_OK;
    };
    t.NotifyParentWindowPositionChanged = [](S*) {
      melden({{"ruf", "NotifyParentWindowPositionChanged"}});
      return S_OK;
    };
    t.Close = [](S* s) {
      auto* st = von<Steuerung>(s);
      melden({{"ruf", "Close"}});
      st->geschlossen = true;
      // The browser is shared with the view and the environment, so from now on Navigate fails and
      // so does creating another controller in this environment. A new environment brings a new
      // browser. The object itself lives until its last reference is dropped.
      st->browser->tot = true;
      return S_OK;
    };
    t.get_CoreWebView2 = [](S* s, ICoreWebView2** aus) {
      auto* st = von<Steuerung>(s);
      // Once closed, the controller no longer hands out its view. References taken earlier stay
      // valid, but the calls that check the browser fail.
      if (st->geschlossen) return tot_fehler();
      halten(st->ansicht);
      *aus = als<ICoreWebView2>(st->ansicht);
      return S_OK;
    };
    t.get_ParentWindow = [](S* s, HWND* aus) {
      *aus = von<Steuerung>(s)->eltern;
      return S_OK;
    };
    t.get_ZoomFactor = [](S* s, double* aus) {
      *aus = von<Steuerung>(s)->faktor;
      return S_OK;
    };
    t.put_ZoomFactor = [](S* s, double wert) {
      auto* st = von<Steuerung>(s);
      melden({{"ruf", "put_ZoomFactor"}, {"wert", wert}});
      // Becomes the base to which a new document and Ctrl+0 return. It is kept even when the shown
      // factor is already the same and zoom_setzen does nothing.
      st->host_faktor = wert;
      zoom_setzen(st, wert);
      return S_OK;
    };
// The pair as for the view, but the handlers are kept in the controller, which is also the sender
// they see.
#define EREIGNIS(Name, Handler)                                                   \
  t.add_##Name = [](S* s, Handler* h, EventRegistrationToken* m) {                \
    melden({{"ruf", "add_" #Name}});                                              \
    return von<Steuerung>(s)->anmelden(#Name, reinterpret_cast<IUnknown*>(h), m); \
  };                                                                              \
  t.remove_##Name = [](S* s, EventRegistrationToken m) {                          \
    return von<Steuerung>(s)->abmelden(#Name, m);                                 \
  };
    EREIGNIS(ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler)
    EREIGNIS(AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler)
#undef EREIGNIS
    return t;
  }();
  // ICoreWebView2Controller2: the same table, and the background colour.
  static const auto tisch2 = [] {
    using S2 = ICoreWebView2Controller2;
    ICoreWebView2Controller2Vtbl t2;
    // The copy below writes the whole smaller table, so the newer one must be larger.
    static_assert(sizeof t2 > sizeof tisch);
    // The filler has to come first. The copy then replaces the front part with the methods set
    // above, and the slots beyond it keep E_NOTIMPL unless set here. The other way round the
    // filler would wipe out the copied methods.
    t2 = leerer_tisch<ICoreWebView2Controller2Vtbl>();
    // Works because the newer interface begins with exactly the slots of the older one.
    std::memcpy(&t2, &tisch, sizeof tisch);
    t2.get_DefaultBackgroundColor = [](S2* s, COREWEBVIEW2_COLOR* aus) {
      *aus = von<Steuerung>(s)->grund;
      return S_OK;
    };
    t2.put_DefaultBackgroundColor = [](S2* s, COREWEBVIEW2_COLOR farbe) {
      // Only opaque colours, as the engine's own documentation says.
      if (farbe.A != 0 && farbe.A != 255) return E_INVALIDARG;
      // Reached with an alpha of 0 or 255 alone. A half-transparent value such as 128 was refused
      // above, so it is neither stored nor reported.
      von<Steuerung>(s)->grund = farbe;
      melden(
          {{"ruf", "put_DefaultBackgroundColor"}, {"farbe", {farbe.A, farbe.R, farbe.G, farbe.B}}});
      return S_OK;
    };
    return t2;
  }();
  // The larger table serves both interfaces, so a query for either gives the same pointer.
  auto* st = neu<Steuerung>(&tisch2, {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2});
  // A copy, because the parameter itself is moved into the view two lines below.
  st->browser = browser;
  st->eltern = eltern;
  st->ansicht = ansicht_bauen(std::move(browser), umgebung);
  return st;
}

// Each environment brings a browser of its own. After one has died, the program can go on only
// with a new environment.
struct Umgebung : Kopf {
  std::shared_ptr<Browser> browser = std::make_shared<Browser>();
};

Umgebung* umgebung_bauen() {
  using S = ICoreWebView2Environment;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2EnvironmentVtbl>();
    t.CreateCoreWebView2Controller =
        [](S* s, HWND eltern, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* h) {
          auto* u = von<Umgebung>(s);
          melden({{"ruf", "CreateCoreWebView2Controller"}});
          if (!h) return E_POINTER;
          if (u->browser->tot) return tot_fehler();
          // Remembered even if the creation fails later: the window commands and the state report
          // work without a controller.
          hauptfenster = eltern;
          auto* fertig = reinterpret_cast<IUnknown*>(h);
          fertig->lpVtbl->AddRef(fertig);
          // One creation at a time counts as open. An older one loses this extra reference, but
          // its task still holds its own and completes.
          if (offene_erzeugung) offene_erzeugung->lpVtbl->Release(offene_erzeugung);
          offene_erzeugung = fertig;
          // The second reference belongs to the task; the first belongs to offene_erzeugung.
          fertig->lpVtbl->AddRef(fertig);
          halten(u);
          spaeter(
              [u, eltern, fertig] {
                // Nothing to release when closing the window or a newer creation has already taken
                // this reference out.
                if (offene_erzeugung == fertig) {
                  offene_erzeugung = nullptr;
                  fertig->lpVtbl->Release(fertig);
                }
                HRESULT ergebnis = S_OK;
                // The window may have been destroyed during the delay. The creation is then
                // aborted and does not use up one of the failures set below.
                if (!IsWindow(eltern))
                  ergebnis = E_ABORT;
                else if (erzeugen_fehler > 0) {
                  // Each failed creation uses up one: with erzeugen_fehler at 2, the first two
                  // fail and the third succeeds.
                  --erzeugen_fehler;
                  ergebnis = static_cast<HRESULT>(
                      einrichtung.value("erzeugen_hr", static_cast<unsigned>(0x8007139F)));
                }
                Steuerung* st = nullptr;
                if (ergebnis == S_OK) st = steuerung_bauen(u->browser, u, eltern);
                melden({{"ereignis", "steuerung"}, {"hr", static_cast<unsigned>(ergebnis)}});
                // Set before the handler runs, since it may already navigate or zoom, and those
                // steps look at aktuell.
                if (st) aktuell = st;
                vollenden(fertig, ergebnis, st);
                fertig->lpVtbl->Release(fertig);
                // Drops the creation's own reference. A program that wants to keep the controller
                // must have taken one in its handler; otherwise the controller is destroyed here
                // and aktuell becomes null.
                if (st) lassen(st);
                lassen(u);
              },
              einrichtung.value("steuerung_ms", 50u));
          return S_OK;
        };
    t.CreateWebResourceResponse = [](S*, IStream* strom, int status, LPCWSTR grund, LPCWSTR kopf,
                                     ICoreWebView2WebResourceResponse** aus) {
      auto* r = antwort();
      r->status = status;
      r->grund = grund ? grund : L"";
      r->kopf = kopf ? kopf : L"";
      if (strom) {
        char puffer[4096];
        ULONG n = 0;
        // Reads to the end of the stream, which shows as a read of 0 bytes. SUCCEEDED also accepts
        // S_FALSE, which a short last read may return. The content is copied, so the stream is not
        // needed afterwards.
        while (SUCCEEDED(strom->lpVtbl->Read(strom, puffer, sizeof puffer, &n)) && n > 0)
          r->inhalt.append(puffer, n);
      }
      *aus = als<ICoreWebView2WebResourceResponse>(r);
      return S_OK;
    };
    t.get_BrowserVersionString = [](S*, LPWSTR* aus) { return text_geben(L"0.0.0.0", aus); };
    return t;
  }();
  return neu<Umgebung>(&tisch, {&IID_ICoreWebView2Environment});
}

// --- what the test plays ---------------------------------------------------

std::wstring downloads() {
  PWSTR roh = nullptr;
  std::wstring ordner;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &roh))) ordner = roh;
  // Runs on failure as well; CoTaskMemFree accepts null.
  CoTaskMemFree(roh);
  return ordner;
}

void download(Ansicht* a, const json& b) {
  auto* v = download_vorgang();
  v->uri = breit(b.value("uri", ""));
  auto* d = download_beginnt();
  // Takes over the operation's first reference, so the lassen at the end of this function also
  // lets go of the operation unless the program kept it.
  d->vorgang = v;
  // The proposed path; the handler may replace it with put_ResultFilePath.
  d->pfad = downloads() + L"\\" + breit(b.value("name", "datei"));
  a->ausloesen("DownloadStarting", d);
  // Copied after the event, so the operation names the path the program chose.
  v->pfad = d->pfad;
  melden({{"ereignis", "download"},
          {"abgebrochen", d->abbrechen},
          {"erledigt", d->erledigt},
          {"pfad", schmal(d->pfad)}});
  // A cancelled download writes no file and raises no StateChanged.
  if (!d->abbrechen) {
    // Completion is the default, and a value of "ende" other than "fertig" makes the download end
    // as interrupted.
    const bool fertig = b.value("ende", "fertig") == "fertig";
    if (fertig) {
      const std::string inhalt = b.value("inhalt", "");
      // CREATE_NEW leaves a file that already exists untouched.
      HANDLE datei = CreateFileW(d->pfad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD n = 0;
      if (datei != INVALID_HANDLE_VALUE) {
        WriteFile(datei, inhalt.data(), static_cast<DWORD>(inhalt.size()), &n, nullptr);
        CloseHandle(datei);
      }
    }
    // Set before the handlers are called, because StateChanged carries no arguments and they have
    // to ask get_State.
    v->stand =
        fertig ? COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED : COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
    // Copied because a handler may register another one, which could move the list while it is
    // walked.
    const auto beobachter = v->beobachter;
    for (IUnknown* h : beobachter) rufen(h, v, nullptr);
  }
  lassen(d);
}

// Called by EnumChildWindows once per child window, with the JSON array in l. TRUE asks for the
// next one. Texts longer than 511 characters are cut to fit the buffer.
BOOL CALLBACK kind_sammeln(HWND kind, LPARAM l) {
  wchar_t text[512] = {};
  GetWindowTextW(kind, text, 512);
  auto* liste = reinterpret_cast<json*>(l);
  liste->push_back({{"text", schmal(text)}, {"sichtbar", IsWindowVisible(kind) != FALSE}});
  return TRUE;
}

// Takes the wanted text into the enumeration and brings the found window out. gefunden stays null
// when nothing fits.
struct Suche {
  std::wstring text;
  HWND gefunden = nullptr;
};

BOOL CALLBACK knopf_suchen(HWND kind, LPARAM l) {
  auto* s = reinterpret_cast<Suche*>(l);
  wchar_t text[512] = {};
  GetWindowTextW(kind, text, 512);
  // The whole text must match, and a hidden button does not count because a user could not click
  // it.
  if (s->text == text && IsWindowVisible(kind)) {
    s->gefunden = kind;
    // Ends the enumeration, so the first match stands.
    return FALSE;
  }
  return TRUE;
}

// An icon's size in pixels, or null.
json symbol_groesse(HICON symbol) {
  ICONINFO info{};
  if (!symbol || !GetIconInfo(symbol, &info)) return nullptr;
  BITMAP b{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof b, &b);
  // An icon without a colour bitmap keeps two masks in one, one above the other. For 32 by 32
  // pixels that bitmap is 64 high, so the height is halved.
  const int hoehe = info.hbmColor ? b.bmHeight : b.bmHeight / 2;
  // GetIconInfo creates both bitmaps for the caller. Without this, every state report would leak
  // them.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return {b.bmWidth, hoehe};
}

// The sizes the program's icon group 32512 holds (GRPICONDIR entries).
json symbol_bilder() {
  const HMODULE modul = GetModuleHandleW(nullptr);
  const HRSRC r = FindResourceW(modul, MAKEINTRESOURCEW(32512), MAKEINTRESOURCEW(14));
  const HGLOBAL g = r ? LoadResource(modul, r) : nullptr;
  const auto* d = g ? static_cast<const BYTE*>(LockResource(g)) : nullptr;
  json bilder = json::array();
  if (!d || SizeofResource(modul, r) < 6) return bilder;
  // The count is stored with the low byte first: the bytes 3 and 0 give 3.
  const WORD anzahl = static_cast<WORD>(d[4] | d[5] << 8);
  // The header takes 6 bytes and each entry 14, so the first entry needs a resource of at least
  // 20. The check stops the loop if the count claims more entries than there are bytes. An entry's
  // first byte is the width, where 0 stands for 256.
  for (WORD i = 0; i < anzahl && 6u + 14u * (i + 1u) <= SizeofResource(modul, r); ++i)
    bilder.push_back(d[6 + 14 * i] ? d[6 + 14 * i] : 256);
  return bilder;
}

json fenster_zustand() {
  json z = {{"fenster", IsWindow(hauptfenster) != FALSE}};
  // Without a window the report ends here, with "fenster" false as its one entry.
  if (!IsWindow(hauptfenster)) return z;
  RECT r, innen;
  GetWindowRect(hauptfenster, &r);
  // A client rectangle begins at 0, 0, so its right and bottom are the width and height.
  GetClientRect(hauptfenster, &innen);
  json kinder = json::array();
  EnumChildWindows(hauptfenster, kind_sammeln, reinterpret_cast<LPARAM>(&kinder));
  z.update({{"rechteck", {r.left, r.top, r.right, r.bottom}},
            {"innen", {innen.right, innen.bottom}},
            {"minimiert", IsIconic(hauptfenster) != FALSE},
            {"sichtbar", IsWindowVisible(hauptfenster) != FALSE},
            {"kinder", kinder}});
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(hauptfenster, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& m = monitor.rcMonitor;
  z["monitor"] = {m.left, m.top, m.right, m.bottom};
  // WS_CAPTION consists of two bits, one of which also means a thin border. Comparing with the
  // full mask keeps a window with just a border from counting as framed.
  z["rahmen"] = (GetWindowLongPtrW(hauptfenster, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  z["symbol_klein"] = symbol_groesse(
      reinterpret_cast<HICON>(SendMessageW(hauptfenster, WM_GETICON, ICON_SMALL, 0)));
  z["symbol_gross"] =
      symbol_groesse(reinterpret_cast<HICON>(SendMessageW(hauptfenster, WM_GETICON, ICON_BIG, 0)));
  z["symbol_bilder"] = symbol_bilder();
  LOGBRUSH pinsel{};
  // A window class may name a system colour instead of a brush, or nothing. GetObjectW then does
  // not return the size of a LOGBRUSH, and the entry is left out.
  if (GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(hauptfenster, GCLP_HBRBACKGROUND)),
                 sizeof pinsel, &pinsel) == sizeof pinsel &&
      pinsel.lbStyle == BS_SOLID)
    z["klassen_grund"] = {GetRValue(pinsel.lbColor), GetGValue(pinsel.lbColor),
                          GetBValue(pinsel.lbColor)};
  // These entries exist just while there is a controller, so a test can also tell from their
  // absence that the program has let go of it.
  if (aktuell) {
    z["zoom"] = aktuell->faktor;
    z["seite_vollbild"] = aktuell->ansicht && aktuell->ansicht->vollbild;
    z["quelle"] = aktuell->ansicht ? schmal(aktuell->ansicht->quelle) : "";
    z["ansicht_sichtbar"] = aktuell->sichtbar;
    z["tot"] = aktuell->browser->tot;
  }
  return z;
}

// SendMessageW returns after the window procedure has handled the message, so the state report
// that follows shows the effect. An unknown name in "was" does nothing.
void fenster_befehl(const json& b) {
  const std::string was = b.value("was", "");
  if (was == "schliessen") {
    SendMessageW(hauptfenster, WM_CLOSE, 0, 0);
    // An engine whose window is gone ends the creation under way.
    if (IUnknown* fertig = std::exchange(offene_erzeugung, nullptr)) {
      // The reference taken out of offene_erzeugung goes to this task, which completes the
      // creation from the message loop and then drops it.
      spaeter([fertig] {
        vollenden(fertig, E_ABORT, nullptr);
        fertig->lpVtbl->Release(fertig);
      });
    }
  } else if (was == "minimieren") {
    ShowWindow(hauptfenster, SW_MINIMIZE);
  } else if (was == "wiederherstellen") {
    ShowWindow(hauptfenster, SW_RESTORE);
  } else if (was == "verschieben") {
    // The two zeros are the size, which SWP_NOSIZE makes Windows ignore.
    SetWindowPos(hauptfenster, nullptr, b.value("x", 0), b.value("y", 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (was == "dpi") {
    const auto r = b.value("rechteck", std::vector<int>{0, 0, 0, 0});
    // "rechteck" must hold four numbers: left, top, right, bottom.
    RECT vorschlag{r[0], r[1], r[2], r[3]};
    const UINT dpi = b.value("dpi", 96u);
    // The message carries the DPI for both axes in wParam and the proposed window rectangle in
    // lParam. vorschlag is a local variable, which is enough because SendMessageW returns after
    // the handling.
    SendMessageW(hauptfenster, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&vorschlag));
  } else if (was == "sitzungsende") {
    const LRESULT darf = SendMessageW(hauptfenster, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    // Reported before WM_ENDSESSION, since a program may end while it handles that message.
    melden({{"ereignis", "sitzungsende"}, {"darf", darf != 0}});
    SendMessageW(hauptfenster, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  } else if (was == "aktivieren") {
    SendMessageW(hauptfenster, WM_ACTIVATE, WA_ACTIVE, 0);
  } else if (was == "fokus") {
    SendMessageW(hauptfenster, WM_SETFOCUS, 0, 0);
  } else if (was == "klick") {
    Suche s{breit(b.value("text", "")), nullptr};
    EnumChildWindows(hauptfenster, knopf_suchen, reinterpret_cast<LPARAM>(&s));
    // Sent before the click, so the effects of the click follow it in the test's log.
    melden({{"ereignis", "klick"}, {"gefunden", s.gefunden != nullptr}});
    if (s.gefunden) SendMessageW(s.gefunden, BM_CLICK, 0, 0);
  }
}

// A key pressed while the web view has the focus: the host hears of it
// first, with the modifiers in the thread's key state as the engine leaves
// them; what the host does not handle the engine does as a browser would.
void taste(Steuerung* st, const json& b) {
  BYTE vorher[256], jetzt[256];
  // Saved for the end of the function: the modifiers set below must not leak into later messages
  // of this thread.
  GetKeyboardState(vorher);
  std::memcpy(jetzt, vorher, sizeof jetzt);
  // The high bit marks a key as down, which is what GetKeyState reports to the host's handler. The
  // other keys keep their real state.
  const auto halten_an = [&](int vk, bool an) { jetzt[vk] = an ? 0x80 : 0; };
  halten_an(VK_CONTROL, b.value("strg", false));
  halten_an(VK_SHIFT, b.value("umschalt", false));
  halten_an(VK_MENU, b.value("alt", false));
  SetKeyboardState(jetzt);
  auto* t = tastendruck();
  t->vk = b.value("vk", 0u);
  t->wiederholt = b.value("wiederholt", false);
  // The handler may let go of the controller, which is still used below.
  halten(st);
  st->ausloesen("AcceleratorKeyPressed", t);
  // Read before lassen, which may free the object.
  const bool erledigt = t->erledigt;
  lassen(t);
  melden({{"ereignis", "taste"}, {"vk", b.value("vk", 0u)}, {"erledigt", erledigt}});
  if (!erledigt && st->ansicht) {
    const UINT vk = b.value("vk", 0u);
    // Ctrl with Alt is left out, because AltGr arrives as that pair and types characters on many
    // keyboards.
    const bool strg = b.value("strg", false) && !b.value("alt", false);
    if (strg && (vk == VK_OEM_PLUS || vk == VK_ADD))
      zoom_setzen(st, engine_schritt(st->faktor, 1));
    else if (strg && (vk == VK_OEM_MINUS || vk == VK_SUBTRACT))
      zoom_setzen(st, engine_schritt(st->faktor, -1));
    else if (strg && (vk == '0' || vk == VK_NUMPAD0))
      zoom_setzen(st, st->host_faktor);
    else if (vk == VK_ESCAPE)
      vollbild_setzen(st->ansicht, false);
  }
  lassen(st);
  SetKeyboardState(vorher);
}

// Runs each command on the UI thread, from its message loop. The state report at the end follows
// in every case, also for an unknown command or one whose condition does not hold, so a test that
// waits for it does not hang on a command that did nothing.
void ausfuehren(const json& b) {
  const std::string tu = b.value("tu", "");
  // Null before the first controller exists and after the last is gone; the commands that need a
  // page are then skipped.
  Ansicht* a = aktuell ? aktuell->ansicht : nullptr;
  if (tu == "navigation" && a) {
    laden(a, breit(b.value("uri", "")), b.value("nutzer", true),
          breite_liste(b.value("umleitungen", json::array())));
  } else if (tu == "nachricht" && a && !a->browser->tot) {
    auto* m = botschaft();
    m->quelle = breit(b.value("quelle", ""));
    // A command with "text" plays a string message. One without it plays a posted value, whose
    // JSON text is passed on from "json" as it stands.
    m->ist_text = b.contains("text");
    m->text = breit(m->ist_text ? b["text"].get<std::string>() : b.value("json", ""));
    a->ausloesen("WebMessageReceived", m);
    lassen(m);
  } else if (tu == "neues_fenster" && a) {
    auto* n = neues_fenster();
    n->uri = breit(b.value("uri", ""));
    n->nutzer = b.value("nutzer", true);
    a->ausloesen("NewWindowRequested", n);
    // Not handled: the engine would open a window of its own.
    melden({{"ereignis", "neues_fenster"},
            {"erledigt", n->erledigt},
            {"eigenes_fenster", !n->erledigt && !n->neues_gesetzt}});
    lassen(n);
  } else if (tu == "download" && a) {
    download(a, b);
  } else if (tu == "prozess" && a) {
    auto* f = ausfall();
    f->art = static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(b.value("art", 1));
    // The browser process takes the whole web view with it.
    if (f->art == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) a->browser->tot = true;
    // A program may drop its controller, and the view with it, while it handles the failure. The
    // reference keeps the view alive until all handlers have been called.
    halten(a);
    a->ausloesen("ProcessFailed", f);
    lassen(a);
    lassen(f);
  } else if (tu == "taste" && aktuell) {
    taste(aktuell, b);
  } else if (tu == "rad_zoom" && aktuell) {
    // The engine's own Ctrl+wheel: a user's zoom.
    zoom_setzen(aktuell, engine_schritt(aktuell->faktor, b.value("richtung", 1)));
  } else if (tu == "erlaubnis" && a) {
    // A page, or one of its frames, asks for a permission.
    auto* e = erlaubnisfrage();
    e->uri = breit(b.value("uri", ""));
    e->art = static_cast<COREWEBVIEW2_PERMISSION_KIND>(b.value("art", 0));
    a->ausloesen("PermissionRequested", e);
    // In the order of the permission states: default, allow, deny. The modulo keeps the index
    // within the table.
    static constexpr const char* staende[] = {"engine", "erlaubt", "abgelehnt"};
    melden({{"ereignis", "erlaubnis"}, {"stand", staende[e->stand % 3]}});
    lassen(e);
  } else if (tu == "ungespeichert" && a) {
    a->fragt = b.value("an", true);
  } else if (tu == "verlassen_antwort" && a && a->fragt_fuer) {
    // Taken out before the navigation, so one question gets one answer. If the user stays, the
    // address is dropped and fragt remains, so the next Navigate asks again.
    const std::wstring ziel = *std::exchange(a->fragt_fuer, std::nullopt);
    if (!b.value("bleiben", true)) {
      a->fragt = false;
      laden(a, ziel, false, {});
    }
  } else if (tu == "seite_vollbild" && a) {
    vollbild_setzen(a, b.value("an", true));
  } else if (tu == "scheitern") {
    // Replaces the whole list and adds nothing to it. A command without "muster" empties it.
    scheitern = breite_liste(b.value("muster", json::array()));
  } else if (tu == "als_download") {
    als_download = breite_liste(b.value("muster", json::array()));
  } else if (tu == "haengen") {
    haengen = breite_liste(b.value("muster", json::array()));
  } else if (tu == "fenster") {
    fenster_befehl(b);
  }
  // Taken after the command has run, so it shows the result. "erledigt" repeats the command's
  // number, by which the test matches the answer to its command; without a number it is 0.
  json fertig = fenster_zustand();
  fertig["erledigt"] = b.value("nr", 0);
  melden(fertig);
}

}  // namespace

}  // namespace attrappe

// The exported entry point; extern "C" keeps its name unmangled, so it can be found by name. The
// first and third parameters are ignored, and the data folder is merely reported. The environment
// is not built within the call: the handler gets it later from the message loop, so the calling
// thread has to pump messages.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR daten_ordner, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* fertig) {
  using namespace attrappe;
  // Without a test to play it, this runtime is as missing as the real one.
  if (!verbinden(einrichtung)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  static bool eingerichtet = false;
  // A program may ask for an environment more than once, for instance after the browser died. The
  // set-up is applied the first time alone, so failures already used up in erzeugen_fehler do not
  // come back.
  if (!std::exchange(eingerichtet, true)) {
    befehle_an(ausfuehren);
    erzeugen_fehler = einrichtung.value("erzeugen_fehler", 0);
    scheitern = breite_liste(einrichtung.value("scheitern", json::array()));
  }
  melden({{"ruf", "CreateCoreWebView2EnvironmentWithOptions"},
          {"daten", schmal(daten_ordner ? daten_ordner : L"")}});
  if (!fertig) return E_POINTER;
  auto* h = reinterpret_cast<IUnknown*>(fertig);
  // The caller may release its handler as soon as this function returns; the reference keeps it
  // until the task has run.
  h->lpVtbl->AddRef(h);
  spaeter([h] {
    Umgebung* u = umgebung_bauen();
    vollenden(h, S_OK, u);
    h->lpVtbl->Release(h);
    // Drops the reference from building. The environment lives on if the handler has taken one of
    // its own.
    lassen(u);
  });
  return S_OK;
}
