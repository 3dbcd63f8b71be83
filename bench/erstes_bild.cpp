// Watches the X server for the first frame that shows a page: polls a few
// pixels of a window (by its title) every 2 ms, without spinning, and
// prints the monotonic clock's seconds when all of them have their colour.
//   erstes-bild <title> <x> <y> <rrggbb> [<x> <y> <rrggbb> …]
// Coordinates are inside the window's client area, read off the screen.
// Exit 1 after 60 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Punkt {
  int x, y;
  unsigned long rgb;
};

double jetzt() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The window with this title under `w`, searched a few levels deep (the
// window manager's frames lie between the root and the client).
Window suchen(Display* d, Window w, const char* titel, int tiefe) {
  // The title's bytes whatever its type: a browser sets WM_NAME as
  // UTF8_STRING, which XFetchName does not return.
  XTextProperty name{};
  if (XGetWMName(d, w, &name) && name.value) {
    const bool gleich =
        name.format == 8 && std::string(reinterpret_cast<char*>(name.value), name.nitems) == titel;
    XFree(name.value);
    XWindowAttributes a;
    if (gleich && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  if (tiefe == 0) return 0;
  Window wurzel, eltern, *kinder = nullptr;
  unsigned int n = 0;
  Window gefunden = 0;
  if (XQueryTree(d, w, &wurzel, &eltern, &kinder, &n)) {
    for (unsigned int i = 0; i < n && !gefunden; ++i)
      gefunden = suchen(d, kinder[i], titel, tiefe - 1);
    if (kinder) XFree(kinder);
  }
  return gefunden;
}

bool nahe(unsigned long a, unsigned long b) {
  for (int s = 0; s < 24; s += 8) {
    const int x = static_cast<int>((a >> s) & 0xff), y = static_cast<int>((b >> s) & 0xff);
    if (std::abs(x - y) > 8) return false;
  }
  return true;
}

int fehler(Display*, XErrorEvent*) { return 0; }  // a window that went away meanwhile

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "Aufruf: erstes-bild <Titel> <x> <y> <rrggbb> …\n");
    return 2;
  }
  std::vector<Punkt> punkte;
  for (int i = 2; i + 2 < argc; i += 3)
    punkte.push_back(
        {std::atoi(argv[i]), std::atoi(argv[i + 1]), std::strtoul(argv[i + 2], nullptr, 16)});
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  XSetErrorHandler(fehler);
  const double ende = jetzt() + 60;
  const timespec pause{0, 2'000'000};
  Window fenster = 0;
  while (jetzt() < ende) {
    if (!fenster) fenster = suchen(d, DefaultRootWindow(d), argv[1], 4);
    bool alle = fenster != 0;
    // Read off the screen (the root window), not the window: a browser that
    // paints into a child window of another depth leaves the window's own
    // pixels undefined.
    int wx = 0, wy = 0;
    Window kind = 0;
    const Window wurzel = DefaultRootWindow(d);
    alle = alle && XTranslateCoordinates(d, fenster, wurzel, 0, 0, &wx, &wy, &kind);
    for (const Punkt& p : punkte) {
      if (!alle) break;
      XImage* bild = XGetImage(d, wurzel, wx + p.x, wy + p.y, 1, 1, AllPlanes, ZPixmap);
      alle = bild && nahe(XGetPixel(bild, 0, 0) & 0xffffff, p.rgb);
      if (bild) XDestroyImage(bild);
    }
    if (alle) {
      std::printf("%.6f\n", jetzt());
      XCloseDisplay(d);
      return 0;
    }
    nanosleep(&pause, nullptr);
  }
  XCloseDisplay(d);
  return 1;
}
