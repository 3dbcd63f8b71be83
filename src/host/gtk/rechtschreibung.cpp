// Spell checking in the page's fields, as a browser has it: off in the
// engine until a program turns it on, in the languages of the user's locale
// (the dictionaries come through enchant and hunspell).
#include <vector>

#include "host/gtk/innen.h"
#include "host/sprachen.h"

namespace orvel::host::gtk {

void rechtschreibung_einschalten(WebKitWebContext* kontext) {
  std::vector<std::string_view> namen;
  for (const gchar* const* n = g_get_language_names(); n && *n; ++n) namen.emplace_back(*n);
  const std::vector<std::string> sprachen = rechtschreib_sprachen(namen);
  std::vector<const gchar*> liste;
  for (const auto& s : sprachen) liste.push_back(s.c_str());
  liste.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(kontext, TRUE);
  webkit_web_context_set_spell_checking_languages(kontext, liste.data());
}

}  // namespace orvel::host::gtk
