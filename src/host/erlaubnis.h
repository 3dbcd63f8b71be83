// What a page may ask of the user's machine beyond its grants: the
// desktop's notifications, the location, camera and microphone, reading the
// clipboard. The company's own pages are why the user installed the
// program: their notifications are let through, and the rest is asked in
// the window, naming the company's host. Every other page, and every frame
// of another origin, is refused without asking.
#pragma once

#include <string>
#include <string_view>

namespace orvel::host {

enum class Recht {
  benachrichtigung,
  standort,
  kamera,
  mikrofon,
  kamera_und_mikrofon,
  zwischenablage,
  anderes
};
// `engine`: what the engine does by itself (a kind of request this shell
// has no view on, such as several downloads at once).
enum class Entscheid { erlauben, fragen, ablehnen, engine };

// `seite` is the top-level page in the shell's form; `aus_rahmen` says the
// request came from a frame of another origin than that page.
Entscheid erlaubnis(Recht recht, std::string_view seite, bool aus_rahmen);

// The question for a request the user decides: "„acme.orvel.de“ möchte
// Ihren Standort verwenden."
std::string erlaubnis_frage(Recht recht, std::string_view seite);

inline constexpr std::string_view zulassen_text = "Zulassen";
inline constexpr std::string_view ablehnen_text = "Ablehnen";

}  // namespace orvel::host
