/*
 * Builds short scripts that call functions on the page's `window` object and hands them to the
 * window labelled main. Arguments travel as JSON string literals, so quotes and line breaks in
 * them stay data.
 */
#include "shell/seitenaufruf.h"

#include <nlohmann/json.hpp>

namespace orvel::shell {

std::string json_text(std::string_view text) {
  try {
    // dump throws on text that is not valid UTF-8.
    return nlohmann::json(std::string(text)).dump();
  } catch (const nlohmann::json::exception&) {
    return "\"\"";
  }
}

void skript_ausfuehren(host::App& app, std::string skript) {
  app.skript_ausfuehren("main", std::move(skript));
}

// Function f with arguments a and b gives window.f && window.f("a", "b"). `funktion` is inserted
// unescaped and must be a plain identifier.
std::string seitenfunktion(std::string_view funktion,
                           std::initializer_list<std::string_view> args) {
  std::string skript =
      "window." + std::string(funktion) + " && window." + std::string(funktion) + "(";
  bool erstes = true;
  for (std::string_view arg : args) {
    if (!erstes) skript += ", ";
    skript += json_text(arg);
    erstes = false;
  }
  return skript + ")";
}

void update_anzeigen(host::App& app, std::string_view version) {
  skript_ausfuehren(app, seitenfunktion("__orvelUpdateAnzeigen", {version}));
}

void meldung_zeigen(host::App& app, std::string_view titel, std::string_view detail,
                    std::string_view hinweis) {
  skript_ausfuehren(app, seitenfunktion("__orvelFeed", {titel, detail, hinweis}));
}

}  // namespace orvel::shell
