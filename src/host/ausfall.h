// What a window does when its engine fails, and whether a download may be
// saved: decisions both window backends share, so a crash, a hang or a
// foreign file gets the same answer on every system.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace orvel::host {

enum class Ausfallart {
  seite_beendet,    // the page's process ended or crashed
  seite_haengt,     // the page does not answer
  browser_beendet,  // the engine's main process ended: the web view is gone
  anderes,          // a helper process the engine restarts by itself
};

enum class Massnahme {
  nichts,
  neu_laden,      // reload the page shown
  neu_aufbauen,   // build the web view again on the same window, reopen the page
  haengt_zeigen,  // say so in the window and offer a reload
  aufgeben,       // the same failure again so soon: say so and offer the way back
};

// A second crash soon after the first is not met by another automatic
// restart: the user gets the message and decides, instead of a loop.
class Ausfallwaechter {
 public:
  using Zeit = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds frist{20};

  Massnahme melden(Ausfallart art, Zeit jetzt);
  // The user asked for the way back: the next crash is met afresh.
  void vergessen() { letzter_.reset(); }

 private:
  std::optional<Zeit> letzter_;
};

// The notice's texts (the button reads "Neu laden").
inline constexpr std::string_view haengt_text =
    "Die Seite reagiert nicht. Sie können warten oder sie neu laden.";
inline constexpr std::string_view aufgegeben_text =
    "Die Anzeige ist wiederholt abgestürzt. Bitte laden Sie sie neu.";
inline constexpr std::string_view neu_laden_text = "Neu laden";

// Whether a page that could not be reached is replaced by the start page
// saying so, with the way back: a company page, not the start page itself
// (which says so on its own) nor an address the window may not show.
template <typename Regel>
bool verbindung_fehlt_zeigen(std::string_view url, const Regel& darf_zeigen) {
  return url.starts_with("https://") && darf_zeigen(url);
}

// Whether a file from `quelle` may be saved, given the window's rule of what
// it may show. A file from a foreign address is refused, whichever frame
// asked; a blob counts as its page's origin; inline data names no origin at
// all and is refused where the engine does not say which frame it came
// from.
template <typename Regel>
bool download_erlaubt(std::string_view quelle, const Regel& darf_zeigen) {
  constexpr std::string_view blob = "blob:";
  if (quelle.starts_with(blob)) quelle.remove_prefix(blob.size());
  // Only an address with an origin: not data:, about: or an opaque blob.
  const size_t doppelpunkt = quelle.find(':');
  if (doppelpunkt == std::string_view::npos || quelle.substr(doppelpunkt, 3) != "://") return false;
  return darf_zeigen(quelle);
}

}  // namespace orvel::host
