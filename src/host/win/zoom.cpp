// Zoom in the Windows window. The engine zooms by itself, but a user's zoom
// lasts only until the next navigation, in the engine's own steps: the host
// takes the keys (tasten.cpp) for the steps both systems share, makes every
// level its own by putting it (a factor the host puts stays), and gives
// each page the level its origin was left at. The engine's Ctrl+wheel is
// followed and kept within the steps' range.
// clang-format off
#include "host/win/fenster_innen.h"
// clang-format on

#include <cmath>

namespace orvel::host::win {

void Fenster::Innen::zoom_anmelden() {
  // A new controller starts at 100 %.
  zoom_gesetzt = zoom_normal;
  auto* h =
      rueckruf<ICoreWebView2ZoomFactorChangedEventHandler, ICoreWebView2Controller*, IUnknown*>(
          IID_ICoreWebView2ZoomFactorChangedEventHandler,
          [this](ICoreWebView2Controller* von, IUnknown*) {
            double faktor = zoom_normal;
            if (!von || FAILED(von->get_ZoomFactor(&faktor))) return S_OK;
            const double stufe = zoom_begrenzt(faktor);
            // The user's zoom made the host's: it then outlives the next
            // navigation. One beyond the range goes back within it.
            if (std::abs(stufe - zoom_gesetzt) > 1e-6 || stufe != faktor) zoom_setzen(stufe);
            if (zoom_merken(zoom, seite(), stufe)) zoom_sichern(roaming_ordner, zoom);
            return S_OK;
          });
  EventRegistrationToken marke;
  steuerung->add_ZoomFactorChanged(h, &marke);
  h->Release();
}

void Fenster::Innen::zoom_setzen(double stufe) {
  zoom_gesetzt = stufe;
  if (steuerung) steuerung->put_ZoomFactor(stufe);
}

void Fenster::Innen::zoom_schritt(ZoomSchritt schritt) {
  double jetzt = zoom_normal;
  if (!steuerung || FAILED(steuerung->get_ZoomFactor(&jetzt))) return;
  zoom_setzen(zoom_nach(jetzt, schritt));
}

void Fenster::Innen::zoom_fuer_seite() {
  double jetzt = zoom_normal;
  if (!steuerung || FAILED(steuerung->get_ZoomFactor(&jetzt))) return;
  const double stufe = zoom_fuer(zoom, seite());
  if (std::abs(stufe - jetzt) > 1e-6 || std::abs(stufe - zoom_gesetzt) > 1e-6) zoom_setzen(stufe);
}

}  // namespace orvel::host::win
