/*
 * Builds the COM objects that event handlers receive, and calls those handlers. Each factory fills
 * its vtable once, in a function-local static: it starts from a table whose slots answer E_NOTIMPL
 * and sets the ones it supports, while the state lives in the fields of each object. The engine
 * fills the fields, raises the event through rufen and then reads back what the handler's put_
 * methods stored. A factory returns its object with one reference, which the caller must drop with
 * lassen or hand on to another object.
 */
#include "engine/argumente.h"

#include <nlohmann/json.hpp>

namespace attrappe {

namespace {

// Body for boolean getters: a null out pointer is refused before anything is written, and the C++
// bool becomes a proper TRUE or FALSE.
HRESULT wahr(bool wert, BOOL* aus) {
  if (!aus) return E_POINTER;
  *aus = wert ? TRUE : FALSE;
  return S_OK;
}

}  // namespace

NavigationBeginnt* navigation_beginnt() {
  using S = ICoreWebView2NavigationStartingEventArgs;
  // Initialised on the first call and kept until the process ends, so the pointer to it in each
  // object stays valid. The lambdas capture nothing; only then do they convert to the plain
  // function pointers a C vtable holds.
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2NavigationStartingEventArgsVtbl>();
    // An interface pointer is the address of the object's Kopf, whose first field is the vtable
    // pointer. That is why von can cast it straight back to the full object.
    t.get_Uri = [](S* s, LPWSTR* aus) { return text_geben(von<NavigationBeginnt>(s)->uri, aus); };
    t.get_IsUserInitiated = [](S* s, BOOL* aus) {
      return wahr(von<NavigationBeginnt>(s)->nutzer, aus);
    };
    t.get_IsRedirected = [](S* s, BOOL* aus) {
      return wahr(von<NavigationBeginnt>(s)->umgeleitet, aus);
    };
    t.get_Cancel = [](S* s, BOOL* aus) { return wahr(von<NavigationBeginnt>(s)->abbrechen, aus); };
    t.put_Cancel = [](S* s, BOOL wert) {
      // BOOL is an int, so a nonzero value other than TRUE must count as true as well. laden reads
      // the flag once the handlers have returned and then gives up the navigation.
      von<NavigationBeginnt>(s)->abbrechen = wert != FALSE;
      return S_OK;
    };
    t.get_NavigationId = [](S* s, UINT64* aus) {
      *aus = von<NavigationBeginnt>(s)->id;
      return S_OK;
    };
    return t;
  }();
  return neu<NavigationBeginnt>(&tisch, {&IID_ICoreWebView2NavigationStartingEventArgs});
}

// The handler can only read here: the outcome is settled before the event is raised, so no put_
// slot is set.
NavigationEndet* navigation_endet() {
  using S = ICoreWebView2NavigationCompletedEventArgs;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2NavigationCompletedEventArgsVtbl>();
    t.get_IsSuccess = [](S* s, BOOL* aus) { return wahr(von<NavigationEndet>(s)->ok, aus); };
    t.get_WebErrorStatus = [](S* s, COREWEBVIEW2_WEB_ERROR_STATUS* aus) {
      *aus = von<NavigationEndet>(s)->status;
      return S_OK;
    };
    t.get_NavigationId = [](S* s, UINT64* aus) {
      *aus = von<NavigationEndet>(s)->id;
      return S_OK;
    };
    return t;
  }();
  return neu<NavigationEndet>(&tisch, {&IID_ICoreWebView2NavigationCompletedEventArgs});
}

// ist_text decides what the two readers answer. A string message can be read both ways, a posted
// JSON value only through get_WebMessageAsJson.
Botschaft* botschaft() {
  using S = ICoreWebView2WebMessageReceivedEventArgs;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2WebMessageReceivedEventArgsVtbl>();
    t.get_Source = [](S* s, LPWSTR* aus) { return text_geben(von<Botschaft>(s)->quelle, aus); };
    t.get_WebMessageAsJson = [](S* s, LPWSTR* aus) {
      // A string message as its JSON literal; otherwise the text is the
      // JSON the page posted.
      const Botschaft* b = von<Botschaft>(s);
      if (!b->ist_text) return text_geben(b->text, aus);
      // nlohmann::json works on UTF-8, hence the way through schmal and back through breit. dump
      // adds the quotes and escapes: the text a"b comes out as "a\"b".
      return text_geben(breit(nlohmann::json(schmal(b->text)).dump()), aus);
    };
    t.TryGetWebMessageAsString = [](S* s, LPWSTR* aus) {
      const Botschaft* b = von<Botschaft>(s);
      if (!b->ist_text) {
        // Cleared so that a caller that frees the pointer regardless of the result does not free a
        // stray value.
        if (aus) *aus = nullptr;
        return E_INVALIDARG;  // documented: the message was not a string
      }
      return text_geben(b->text, aus);
    };
    return t;
  }();
  return neu<Botschaft>(&tisch, {&IID_ICoreWebView2WebMessageReceivedEventArgs});
}

Anfrage* anfrage() {
  using S = ICoreWebView2WebResourceRequest;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2WebResourceRequestVtbl>();
    t.get_Uri = [](S* s, LPWSTR* aus) { return text_geben(von<Anfrage>(s)->uri, aus); };
    // The method is fixed; the object itself carries nothing but its address.
    t.get_Method = [](S*, LPWSTR* aus) { return text_geben(L"GET", aus); };
    return t;
  }();
  return neu<Anfrage>(&tisch, {&IID_ICoreWebView2WebResourceRequest});
}

// No slot is set beyond those of IUnknown, so property calls answer E_NOTIMPL. The program can
// hand the object to put_Response, and the engine reads the fields directly.
Antwort* antwort() {
  static const auto tisch = leerer_tisch<ICoreWebView2WebResourceResponseVtbl>();
  return neu<Antwort>(&tisch, {&IID_ICoreWebView2WebResourceResponse});
}

// Both fields own one reference. The request's is its first one, handed over by laden without a
// further halten; the response's was taken in put_Response. Either may be null.
AnfrageArgumente::~AnfrageArgumente() {
  if (anfrage) lassen(anfrage);
  if (antwort) lassen(antwort);
}

AnfrageArgumente* anfrage_argumente() {
  using S = ICoreWebView2WebResourceRequestedEventArgs;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2WebResourceRequestedEventArgsVtbl>();
    t.get_Request = [](S* s, ICoreWebView2WebResourceRequest** aus) {
      Kopf* a = von<AnfrageArgumente>(s)->anfrage;
      // By COM's rule an interface handed out carries its own reference, which the caller
      // releases.
      halten(a);
      *aus = als<ICoreWebView2WebResourceRequest>(a);
      return S_OK;
    };
    t.put_Response = [](S* s, ICoreWebView2WebResourceResponse* r) {
      auto* a = von<AnfrageArgumente>(s);
      if (a->antwort) lassen(a->antwort);
      // A null response clears an earlier one, and laden then reports the request without status,
      // header or content.
      a->antwort = r ? von<Antwort>(r) : nullptr;
      if (a->antwort) halten(a->antwort);
      return S_OK;
    };
    t.get_ResourceContext = [](S*, COREWEBVIEW2_WEB_RESOURCE_CONTEXT* aus) {
      *aus = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
      return S_OK;
    };
    return t;
  }();
  return neu<AnfrageArgumente>(&tisch, {&IID_ICoreWebView2WebResourceRequestedEventArgs});
}

NeuesFenster* neues_fenster() {
  using S = ICoreWebView2NewWindowRequestedEventArgs;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2NewWindowRequestedEventArgsVtbl>();
    t.get_Uri = [](S* s, LPWSTR* aus) { return text_geben(von<NeuesFenster>(s)->uri, aus); };
    t.put_Handled = [](S* s, BOOL wert) {
      von<NeuesFenster>(s)->erledigt = wert != FALSE;
      return S_OK;
    };
    t.get_Handled = [](S* s, BOOL* aus) { return wahr(von<NeuesFenster>(s)->erledigt, aus); };
    // Just the fact that a window was supplied is kept, not the pointer. The test's report
    // combines it with erledigt to tell whether the engine would open a window of its own.
    t.put_NewWindow = [](S* s, ICoreWebView2*) {
      von<NeuesFenster>(s)->neues_gesetzt = true;
      return S_OK;
    };
    t.get_IsUserInitiated = [](S* s, BOOL* aus) { return wahr(von<NeuesFenster>(s)->nutzer, aus); };
    return t;
  }();
  return neu<NeuesFenster>(&tisch, {&IID_ICoreWebView2NewWindowRequestedEventArgs});
}

Erlaubnisfrage* erlaubnisfrage() {
  using S = ICoreWebView2PermissionRequestedEventArgs;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2PermissionRequestedEventArgsVtbl>();
    t.get_Uri = [](S* s, LPWSTR* aus) { return text_geben(von<Erlaubnisfrage>(s)->uri, aus); };
    t.get_PermissionKind = [](S* s, COREWEBVIEW2_PERMISSION_KIND* aus) {
      *aus = von<Erlaubnisfrage>(s)->art;
      return S_OK;
    };
    t.get_IsUserInitiated = [](S*, BOOL* aus) { return wahr(true, aus); };
    t.get_State = [](S* s, COREWEBVIEW2_PERMISSION_STATE* aus) {
      *aus = von<Erlaubnisfrage>(s)->stand;
      return S_OK;
    };
    // The state left after the handlers have run is what the test is told. Without a call it stays
    // at DEFAULT.
    t.put_State = [](S* s, COREWEBVIEW2_PERMISSION_STATE stand) {
      von<Erlaubnisfrage>(s)->stand = stand;
      return S_OK;
    };
    return t;
  }();
  return neu<Erlaubnisfrage>(&tisch, {&IID_ICoreWebView2PermissionRequestedEventArgs});
}

Tastendruck* tastendruck() {
  using S = ICoreWebView2AcceleratorKeyPressedEventArgs;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2AcceleratorKeyPressedEventArgsVtbl>();
    t.get_KeyEventKind = [](S*, COREWEBVIEW2_KEY_EVENT_KIND* aus) {
      *aus = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
      return S_OK;
    };
    t.get_VirtualKey = [](S* s, UINT* aus) {
      *aus = von<Tastendruck>(s)->vk;
      return S_OK;
    };
    t.get_PhysicalKeyStatus = [](S* s, COREWEBVIEW2_PHYSICAL_KEY_STATUS* aus) {
      *aus = {};
      // The rest of the structure was just zeroed, so the scan code and the other flags read as 0.
      // WasKeyDown tells a repeat of a held key from its first press.
      aus->RepeatCount = 1;
      aus->WasKeyDown = von<Tastendruck>(s)->wiederholt ? TRUE : FALSE;
      return S_OK;
    };
    t.get_Handled = [](S* s, BOOL* aus) { return wahr(von<Tastendruck>(s)->erledigt, aus); };
    t.put_Handled = [](S* s, BOOL wert) {
      von<Tastendruck>(s)->erledigt = wert != FALSE;
      return S_OK;
    };
    return t;
  }();
  return neu<Tastendruck>(&tisch, {&IID_ICoreWebView2AcceleratorKeyPressedEventArgs});
}

Ausfall* ausfall() {
  using S = ICoreWebView2ProcessFailedEventArgs;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2ProcessFailedEventArgsVtbl>();
    t.get_ProcessFailedKind = [](S* s, COREWEBVIEW2_PROCESS_FAILED_KIND* aus) {
      *aus = von<Ausfall>(s)->art;
      return S_OK;
    };
    return t;
  }();
  return neu<Ausfall>(&tisch, {&IID_ICoreWebView2ProcessFailedEventArgs});
}

// Drops the references that add_StateChanged took.
DownloadVorgang::~DownloadVorgang() {
  for (IUnknown* b : beobachter) b->lpVtbl->Release(b);
}

DownloadVorgang* download_vorgang() {
  using S = ICoreWebView2DownloadOperation;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2DownloadOperationVtbl>();
    t.add_StateChanged = [](S* s, ICoreWebView2StateChangedEventHandler* h,
                            EventRegistrationToken* marke) {
      auto* v = von<DownloadVorgang>(s);
      // A handler's vtable begins with IUnknown's three slots, so the pointer can be used as
      // IUnknown whatever its own interface is.
      auto* u = reinterpret_cast<IUnknown*>(h);
      u->lpVtbl->AddRef(u);
      v->beobachter.push_back(u);
      // The token is the length of the list after the insertion: 1 for the first handler, 2 for
      // the second.
      if (marke) marke->value = static_cast<INT64>(v->beobachter.size());
      return S_OK;
    };
    t.remove_StateChanged = [](S*, EventRegistrationToken) { return S_OK; };
    t.get_Uri = [](S* s, LPWSTR* aus) { return text_geben(von<DownloadVorgang>(s)->uri, aus); };
    t.get_ResultFilePath = [](S* s, LPWSTR* aus) {
      return text_geben(von<DownloadVorgang>(s)->pfad, aus);
    };
    t.get_State = [](S* s, COREWEBVIEW2_DOWNLOAD_STATE* aus) {
      *aus = von<DownloadVorgang>(s)->stand;
      return S_OK;
    };
    t.get_InterruptReason = [](S*, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* aus) {
      *aus = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED;
      return S_OK;
    };
    return t;
  }();
  return neu<DownloadVorgang>(&tisch, {&IID_ICoreWebView2DownloadOperation});
}

// vorgang came with its first reference from download, so dropping it here frees the operation
// unless the program holds one too.
DownloadBeginnt::~DownloadBeginnt() {
  if (vorgang) lassen(vorgang);
}

DownloadBeginnt* download_beginnt() {
  using S = ICoreWebView2DownloadStartingEventArgs;
  static const auto tisch = [] {
    auto t = leerer_tisch<ICoreWebView2DownloadStartingEventArgsVtbl>();
    t.get_DownloadOperation = [](S* s, ICoreWebView2DownloadOperation** aus) {
      Kopf* v = von<DownloadBeginnt>(s)->vorgang;
      halten(v);
      *aus = als<ICoreWebView2DownloadOperation>(v);
      return S_OK;
    };
    t.get_Cancel = [](S* s, BOOL* aus) { return wahr(von<DownloadBeginnt>(s)->abbrechen, aus); };
    t.put_Cancel = [](S* s, BOOL wert) {
      von<DownloadBeginnt>(s)->abbrechen = wert != FALSE;
      return S_OK;
    };
    t.get_ResultFilePath = [](S* s, LPWSTR* aus) {
      return text_geben(von<DownloadBeginnt>(s)->pfad, aus);
    };
    t.put_ResultFilePath = [](S* s, LPCWSTR pfad) {
      // A std::wstring must not be built from a null pointer, so null becomes the empty path.
      // Whatever stands here after the event is where download writes the file.
      von<DownloadBeginnt>(s)->pfad = pfad ? pfad : L"";
      return S_OK;
    };
    t.get_Handled = [](S* s, BOOL* aus) { return wahr(von<DownloadBeginnt>(s)->erledigt, aus); };
    t.put_Handled = [](S* s, BOOL wert) {
      von<DownloadBeginnt>(s)->erledigt = wert != FALSE;
      return S_OK;
    };
    return t;
  }();
  return neu<DownloadBeginnt>(&tisch, {&IID_ICoreWebView2DownloadStartingEventArgs});
}

namespace {

// Every handler interface is IUnknown plus one Invoke.
struct EreignisTisch {
  // Three plain pointers stand for QueryInterface, AddRef and Release, so that Invoke falls on the
  // fourth slot. Another entry before it would make rufen call the wrong function.
  void* iunknown[3];
  HRESULT(STDMETHODCALLTYPE* Invoke)(IUnknown*, void*, void*);
};
// Differs from the table above in the second parameter: a completion handler takes an HRESULT by
// value there, an event handler the sender's pointer.
struct VollendungsTisch {
  void* iunknown[3];
  HRESULT(STDMETHODCALLTYPE* Invoke)(IUnknown*, HRESULT, void*);
};

}  // namespace

// The first word of a COM object is its vtable pointer. Read as EreignisTisch it gives Invoke for
// every event type, with no need to know the handler's interface. The handler is dereferenced at
// once and must not be null; argumente may be null for events without arguments.
HRESULT rufen(IUnknown* handler, void* sender, void* argumente) {
  return (*reinterpret_cast<EreignisTisch* const*>(handler))->Invoke(handler, sender, argumente);
}

// objekt may be null, as it is when a creation failed. What it points to depends on the handler: a
// COM object for a creation, a text for a script.
HRESULT vollenden(IUnknown* handler, HRESULT ergebnis, void* objekt) {
  return (*reinterpret_cast<VollendungsTisch* const*>(handler))->Invoke(handler, ergebnis, objekt);
}

}  // namespace attrappe
