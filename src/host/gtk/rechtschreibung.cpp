// Spell checking in the page's fields, as a browser has it: off in the
// engine until a program turns it on, in the languages of the user's locale
// (the dictionaries come through enchant and hunspell).
//
// Turning it on reads every dictionary on the window's thread, 30-60 ms
// each here. At the start that lay between the window and the engine's first
// process; now it waits until the first company page has finished loading
// and its first frame is up, which no one types into sooner.
#include <konfiguration.h>

#include <vector>

#include "host/gtk/innen.h"
#include "host/sprachen.h"

namespace orvel::host::gtk {
namespace {

// After the page has finished loading, so its first frame is drawn before.
constexpr guint nach_dem_laden_ms = 500;

void einschalten(WebKitWebContext* kontext) {
  std::vector<std::string_view> namen;
  for (const gchar* const* n = g_get_language_names(); n && *n; ++n) namen.emplace_back(*n);
  const std::vector<std::string> sprachen = rechtschreib_sprachen(namen);
  std::vector<const gchar*> liste;
  for (const auto& s : sprachen) liste.push_back(s.c_str());
  liste.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(kontext, TRUE);
  webkit_web_context_set_spell_checking_languages(kontext, liste.data());
}

void geladen(WebKitWebView* ansicht, WebKitLoadEvent ereignis, gpointer daten) {
  auto& innen = *static_cast<Anwendung::Innen*>(daten);
  if (ereignis != WEBKIT_LOAD_FINISHED || innen.rechtschreibung_geplant) return;
  // The shell's own pages hold no text worth checking.
  const gchar* uri = webkit_web_view_get_uri(ansicht);
  const std::string eigen = std::string(konfiguration::inhalt_schema) + ":";
  if (!uri || g_str_has_prefix(uri, eigen.c_str())) return;
  innen.rechtschreibung_geplant = true;
  g_timeout_add_full(
      G_PRIORITY_LOW, nach_dem_laden_ms,
      +[](gpointer k) -> gboolean {
        einschalten(static_cast<WebKitWebContext*>(k));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(innen.kontext.get()), g_object_unref);
}

}  // namespace

void rechtschreibung_verbinden(Fenster& f) {
  g_signal_connect(f.ansicht, "load-changed", G_CALLBACK(geladen), f.innen);
}

}  // namespace orvel::host::gtk
