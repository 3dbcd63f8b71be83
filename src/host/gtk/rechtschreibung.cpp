// Spell checking in the page's fields, as a browser has it: off in the
// engine until a program turns it on, in the languages of the user's locale
// (the dictionaries come through enchant and hunspell).
//
// Turning it on reads every dictionary on the window's thread (about 50 ms
// each here) and keeps them in the window's process (16 MiB for German and
// English). So it waits until the caret first stands in a field the user
// can write in: a dashboard of figures never pays for it, and at the start
// it no longer lies between the window and the engine's first process.
#include <vector>

#include "host/gtk/innen.h"
#include "host/sprachen.h"

namespace orvel::host::gtk {
namespace {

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

// Paste is offered exactly where the selection can be edited.
void zustand_geaendert(WebKitEditorState* zustand, gpointer daten) {
  auto& innen = *static_cast<Anwendung::Innen*>(daten);
  if (innen.rechtschreibung_an || !webkit_editor_state_is_paste_available(zustand)) return;
  innen.rechtschreibung_an = true;
  einschalten(innen.kontext.get());
}

}  // namespace

void rechtschreibung_verbinden(Fenster& f) {
  g_signal_connect(webkit_web_view_get_editor_state(f.ansicht), "changed",
                   G_CALLBACK(zustand_geaendert), f.innen);
}

}  // namespace orvel::host::gtk
