// The event-argument objects the stand-in engine hands to the program's
// handlers. Each keeps what the program set, for the engine to act on and
// to report.
#pragma once

#include <string>

#include "engine/com.h"

namespace attrappe {

struct NavigationBeginnt : Kopf {
  std::wstring uri;
  bool nutzer = false, umgeleitet = false, abbrechen = false;
  UINT64 id = 0;
};
NavigationBeginnt* navigation_beginnt();

struct NavigationEndet : Kopf {
  bool ok = true;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  UINT64 id = 0;
};
NavigationEndet* navigation_endet();

struct Botschaft : Kopf {
  std::wstring quelle, text;
  bool ist_text = true;
};
Botschaft* botschaft();

struct Anfrage : Kopf {
  std::wstring uri;
};
Anfrage* anfrage();

struct Antwort : Kopf {
  std::string inhalt;
  int status = 0;
  std::wstring grund, kopf;
};
Antwort* antwort();

struct AnfrageArgumente : Kopf {
  Anfrage* anfrage = nullptr;
  Antwort* antwort = nullptr;
  ~AnfrageArgumente();
};
AnfrageArgumente* anfrage_argumente();

struct NeuesFenster : Kopf {
  std::wstring uri;
  bool nutzer = false, erledigt = false, neues_gesetzt = false;
};
NeuesFenster* neues_fenster();

struct Ausfall : Kopf {
  COREWEBVIEW2_PROCESS_FAILED_KIND art = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
};
Ausfall* ausfall();

struct DownloadVorgang : Kopf {
  std::wstring uri, pfad;
  COREWEBVIEW2_DOWNLOAD_STATE stand = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  std::vector<IUnknown*> beobachter;  // StateChanged handlers, one reference each
  ~DownloadVorgang();
};
DownloadVorgang* download_vorgang();

struct DownloadBeginnt : Kopf {
  DownloadVorgang* vorgang = nullptr;
  std::wstring pfad;
  bool abbrechen = false, erledigt = false;
  ~DownloadBeginnt();
};
DownloadBeginnt* download_beginnt();

struct Erlaubnisfrage : Kopf {
  std::wstring uri;
  COREWEBVIEW2_PERMISSION_KIND art = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  COREWEBVIEW2_PERMISSION_STATE stand = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};
Erlaubnisfrage* erlaubnisfrage();

struct Tastendruck : Kopf {
  UINT vk = 0;
  bool wiederholt = false, erledigt = false;
};
Tastendruck* tastendruck();

// Calls an event handler's Invoke(sender, args).
HRESULT rufen(IUnknown* handler, void* sender, void* argumente);
// Calls a completion handler's Invoke(result, object).
HRESULT vollenden(IUnknown* handler, HRESULT ergebnis, void* objekt);

}  // namespace attrappe
