// The browser's keys that the Windows host handles itself, heard before the
// engine and the page (the controller's AcceleratorKeyPressed): the zoom
// keys, for the steps both systems share, F11 and Esc for fullscreen.
// clang-format off
#include "host/win/fenster_innen.h"
// clang-format on

namespace orvel::host::win {

namespace {

ZoomTaste zoom_taste(UINT vk) {
  switch (vk) {
    case VK_OEM_PLUS:  // "=" and "+" on a US keyboard, "+" on a German one
      return ZoomTaste::plus;
    case VK_OEM_MINUS:
      return ZoomTaste::minus;
    case '0':
      return ZoomTaste::null;
    case VK_ADD:
      return ZoomTaste::block_plus;
    case VK_SUBTRACT:
      return ZoomTaste::block_minus;
    case VK_NUMPAD0:
      return ZoomTaste::block_null;
    default:
      return ZoomTaste::andere;
  }
}

bool gedrueckt(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

void Fenster::Innen::tasten_anmelden() {
  auto* h = rueckruf<ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
                     ICoreWebView2AcceleratorKeyPressedEventArgs*>(
      IID_ICoreWebView2AcceleratorKeyPressedEventHandler,
      [this](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        COREWEBVIEW2_KEY_EVENT_KIND art = COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
        UINT vk = 0;
        if (!args || FAILED(args->get_KeyEventKind(&art)) || FAILED(args->get_VirtualKey(&vk)) ||
            (art != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN &&
             art != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN))
          return S_OK;
        const ZoomSchritt schritt =
            host::zoom_schritt(zoom_taste(vk), gedrueckt(VK_CONTROL), gedrueckt(VK_MENU));
        if (schritt != ZoomSchritt::keiner) {
          args->put_Handled(TRUE);
          this->zoom_schritt(schritt);
          return S_OK;
        }
        if (vk != VK_F11 && vk != VK_ESCAPE) return S_OK;
        COREWEBVIEW2_PHYSICAL_KEY_STATUS status{};
        // A held key toggles once.
        if (SUCCEEDED(args->get_PhysicalKeyStatus(&status)) && status.WasKeyDown) {
          if (vk == VK_F11) args->put_Handled(TRUE);
          return S_OK;
        }
        const VollbildTat tat =
            vollbild_taste(vollbild, vk == VK_F11 ? VollbildTaste::f11 : VollbildTaste::esc);
        // F11 is the browser's; Esc also reaches the page, whose dialog may
        // want it. The window changes after the engine's event: the engine
        // waits for its answer meanwhile.
        if (vk == VK_F11) args->put_Handled(TRUE);
        if (tat != VollbildTat::nichts)
          PostMessageW(hwnd, vollbild_nachricht, static_cast<WPARAM>(tat), 0);
        return S_OK;
      });
  EventRegistrationToken marke;
  steuerung->add_AcceleratorKeyPressed(h, &marke);
  h->Release();
}

}  // namespace orvel::host::win
