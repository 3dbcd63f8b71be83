// The window geometry store on Windows: .window-state.json in the roaming
// data folder, read once, applied when the window is built, followed while
// it lives, written when it closes.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "host/fensterzustand.h"
#include "host/vollbild.h"

namespace orvel::host::win {

class Geometrie {
 public:
  // Reads the table from the folder's file; anything unusable is an empty
  // table.
  explicit Geometrie(std::filesystem::path ordner);

  // Applies the stored entry of `label` to the (hidden) window and shows it,
  // or makes an entry from the window as the system placed it. True when
  // the window was left in its own fullscreen, which the window then takes.
  bool anwenden(HWND fenster, const std::string& label);
  // Whose fullscreen the window is in now, and whether it was maximized
  // before: a fullscreen window keeps its normal size and place, and only
  // its own fullscreen is written.
  void vollbild(const Vollbild& jetzt, bool war_maximiert) {
    vollbild_ = jetzt;
    war_maximiert_ = war_maximiert;
  }
  // Follows the window: call from its window procedure for every message.
  void nachricht(HWND fenster, UINT nachricht);
  // Updates the entry from the window and writes the whole table; failures
  // are ignored.
  void sichern(HWND fenster);

  const FensterTabelle& tabelle() const { return tabelle_; }

 private:
  void aktualisieren(HWND fenster, FensterZustand& z) const;
  std::filesystem::path datei_;
  FensterTabelle tabelle_;
  std::string label_;
  bool wendet_an_ = false;
  Vollbild vollbild_;
  bool war_maximiert_ = false;
};

}  // namespace orvel::host::win
