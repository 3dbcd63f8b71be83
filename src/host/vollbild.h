// Fullscreen as in a browser: the window's own (F11, or as it was left) and
// a page's (a chart's or video's button), which covers the monitor only
// while the page wants it and is never the window's state to keep.
#pragma once

namespace orvel::host {

struct Vollbild {
  bool eigenes = false;  // the window's own: F11, or restored at start
  bool seite = false;    // a page's element
  bool an() const { return eigenes || seite; }
  // What the geometry file keeps: the window's own, never the page's.
  bool gespeichert() const { return eigenes; }
};

enum class VollbildTaste { f11, esc };
enum class VollbildTat { nichts, eigenes_an, eigenes_aus, seite_verlassen };

// F11 leaves a page's fullscreen, else toggles the window's own; Esc leaves
// whichever is on, the page's first, so a window that opened fullscreen can
// always be left.
VollbildTat vollbild_taste(const Vollbild& jetzt, VollbildTaste taste);

}  // namespace orvel::host
