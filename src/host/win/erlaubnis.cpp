// What a page asks of the machine, on Windows: the engine blocks
// notifications unless the host lets them through, and prompts for the
// rest by itself. Decided by host/erlaubnis.h: the company's own top-level
// pages get notifications, their other requests the engine's prompt;
// every other page, and every frame of another origin, is refused.
// clang-format off
#include "host/win/fenster_innen.h"
// clang-format on

#include "host/erlaubnis.h"
#include "host/berechtigung.h"
#include "host/eigene_seiten.h"
#include "host/win/griff.h"
#include "host/win/text.h"

namespace orvel::host::win {

namespace {

Recht recht_von(COREWEBVIEW2_PERMISSION_KIND art) {
  switch (art) {
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS:
      return Recht::benachrichtigung;
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION:
      return Recht::standort;
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return Recht::kamera;
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return Recht::mikrofon;
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ:
      return Recht::zwischenablage;
    default:
      return Recht::anderes;
  }
}

COREWEBVIEW2_PERMISSION_STATE stand_von(Entscheid e) {
  switch (e) {
    case Entscheid::erlauben:
      return COREWEBVIEW2_PERMISSION_STATE_ALLOW;
    case Entscheid::ablehnen:
      return COREWEBVIEW2_PERMISSION_STATE_DENY;
    case Entscheid::fragen:
    case Entscheid::engine:
      break;
  }
  return COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
}

}  // namespace

void Fenster::Innen::erlaubnis_anmelden() {
  auto* h = rueckruf<ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2*,
                     ICoreWebView2PermissionRequestedEventArgs*>(
      IID_ICoreWebView2PermissionRequestedEventHandler,
      [this](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
        LPWSTR roh = nullptr;
        COREWEBVIEW2_PERMISSION_KIND art = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
        if (!args || FAILED(args->get_Uri(&roh)) || FAILED(args->get_PermissionKind(&art)))
          return S_OK;
        CoTaskSpeicher<wchar_t> frei(roh);
        // The engine names the page that asks: a frame's own address when a
        // frame asks.
        const std::string anfrager = als_shell_url(roh ? schmal(roh) : std::string());
        const std::string oben = seite();
        const bool aus_rahmen = ursprung_von(anfrager) != ursprung_von(oben);
        args->put_State(stand_von(erlaubnis(recht_von(art), oben, aus_rahmen)));
        return S_OK;
      });
  EventRegistrationToken marke;
  ansicht->add_PermissionRequested(h, &marke);
  h->Release();
}

}  // namespace orvel::host::win
