/*
 * Decides a page's request in two stages: erlaubnis refuses, grants, asks or leaves it to the
 * engine, and erlaubnis_frage words the question for those to be asked. The wording function does
 * not check the page again, so the decision has to come first.
 */
#include "host/erlaubnis.h"

#include <algorithm>

#include "host/berechtigung.h"
#include "regeln/regeln.h"

namespace orvel::host {

namespace {

// A company's own page: https, and one the window may show (the built-in
// pages, in the shell's form, are not https).
bool firmenseite(std::string_view url) {
  return url.starts_with("https://") && regeln::bleibt_in_app(url);
}

std::string host_von(std::string_view url) {
  const std::string ursprung = ursprung_von(url);
  // With an empty origin, find gives npos and npos + 3 wraps to 2; the min with size 0 keeps
  // substr from throwing.
  return ursprung.substr(std::min(ursprung.size(), ursprung.find("://") + 3));
}

}  // namespace

Entscheid erlaubnis(Recht recht, std::string_view seite, bool aus_rahmen) {
  // Comes before the switch, so even notifications and kinds left to the engine are refused for
  // foreign frames and other pages.
  if (aus_rahmen || !firmenseite(seite)) return Entscheid::ablehnen;
  switch (recht) {
    case Recht::benachrichtigung:
      return Entscheid::erlauben;
    case Recht::standort:
    case Recht::kamera:
    case Recht::mikrofon:
    case Recht::kamera_und_mikrofon:
    case Recht::zwischenablage:
      return Entscheid::fragen;
    case Recht::anderes:
      break;
  }
  return Entscheid::engine;
}

std::string erlaubnis_frage(Recht recht, std::string_view seite) {
  const std::string wer = "„" + host_von(seite) + "“ möchte ";
  switch (recht) {
    case Recht::standort:
      return wer + "Ihren Standort verwenden.";
    case Recht::kamera:
      return wer + "Ihre Kamera verwenden.";
    case Recht::mikrofon:
      return wer + "Ihr Mikrofon verwenden.";
    case Recht::kamera_und_mikrofon:
      return wer + "Ihre Kamera und Ihr Mikrofon verwenden.";
    case Recht::zwischenablage:
      return wer + "den Inhalt Ihrer Zwischenablage lesen.";
    case Recht::benachrichtigung:
      return wer + "Ihnen Mitteilungen senden.";
    case Recht::anderes:
      break;
  }
  return wer + "auf Ihr Gerät zugreifen.";
}

}  // namespace orvel::host
