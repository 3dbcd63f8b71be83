/* Asks the compositor for an activation token, as a launcher does for the
   program it starts, and prints it. */
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"

static struct xdg_activation_v1* aktivierung;
static char* token;

static void global(void* daten, struct wl_registry* r, uint32_t name, const char* art,
                   uint32_t version) {
  (void)daten;
  (void)version;
  if (strcmp(art, xdg_activation_v1_interface.name) == 0)
    aktivierung = wl_registry_bind(r, name, &xdg_activation_v1_interface, 1);
}

static void global_weg(void* daten, struct wl_registry* r, uint32_t name) {
  (void)daten;
  (void)r;
  (void)name;
}

static const struct wl_registry_listener registry_hoerer = {global, global_weg};

static void fertig(void* daten, struct xdg_activation_token_v1* t, const char* wert) {
  (void)daten;
  (void)t;
  token = strdup(wert);
}

static const struct xdg_activation_token_v1_listener token_hoerer = {fertig};

int main(void) {
  struct wl_display* anzeige = wl_display_connect(NULL);
  if (!anzeige) return 2;
  struct wl_registry* r = wl_display_get_registry(anzeige);
  wl_registry_add_listener(r, &registry_hoerer, NULL);
  wl_display_roundtrip(anzeige);
  if (!aktivierung) return 3;
  struct xdg_activation_token_v1* t = xdg_activation_v1_get_activation_token(aktivierung);
  xdg_activation_token_v1_add_listener(t, &token_hoerer, NULL);
  xdg_activation_token_v1_commit(t);
  while (!token && wl_display_dispatch(anzeige) != -1) {
  }
  if (!token) return 4;
  puts(token);
  return 0;
}
