// The UI thread's longest stall while an update check and a 100 MiB download
// run on workers, each downloaded piece sending its progress text to the page
// the way the shell does (a script evaluation handed to the UI thread, the
// workers below the window's priority).
//   ui-stau <download-url> <manifest-url> <ca-file>     (under Xvfb)
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/gtk/hintergrund.h"
#include "host/gtk/ui_thread.h"
#include "updater/http.h"

namespace {

using Uhr = std::chrono::steady_clock;

WebKitWebView* ansicht = nullptr;
Uhr::time_point letzter;
double laengster_ms = 0;
std::atomic<int> laufend{2};
std::atomic<bool> misst{false};  // only while the workers run, not during the first paint

gboolean takt(gpointer) {
  const auto jetzt = Uhr::now();
  if (misst)
    laengster_ms = std::max(
        laengster_ms, std::chrono::duration<double, std::milli>(jetzt - letzter).count() - 5.0);
  letzter = jetzt;
  if (laufend == 0) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

// As the shell's host does: a newer text replaces one still waiting.
orvel::host::gtk::Neueste status_zeile;

void status(std::string text) {
  status_zeile.im_ui_thread([text = std::move(text)] {
    const std::string skript =
        "window.__orvelUpdateStatus && window.__orvelUpdateStatus(\"" + text + "\")";
    webkit_web_view_evaluate_javascript(ansicht, skript.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  gtk_init(&argc, &argv);
  std::ifstream in(argv[3]);
  std::ostringstream ca;
  ca << in.rdbuf();
  orvel::updater::HttpOptionen o;
  o.ca_pem = ca.str();
  o.user_agent = "orvel-bench";

  GtkWidget* fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fenster), 1280, 800);
  ansicht = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(fenster), GTK_WIDGET(ansicht));
  webkit_web_view_load_html(ansicht,
                            "<p id=t>…</p><script>window.__orvelUpdateStatus=function(s){"
                            "document.getElementById('t').textContent=s}</script>",
                            nullptr);
  gtk_widget_show_all(fenster);

  // Started the way the shell starts its update work.
  orvel::host::gtk::im_hintergrund([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    misst = true;
    std::uint64_t summe = 0;
    std::uint64_t gezeigt = 101;
    orvel::updater::http_laden(
        argv[1], "application/octet-stream", o, std::uint64_t{1} << 30,
        [](std::string_view) -> std::expected<void, std::string> { return {}; },
        [&](std::size_t n, std::optional<std::uint64_t> gesamt) {
          summe += n;
          // As the shell does: a page call only when the percentage changes.
          if (gesamt && *gesamt && summe * 100 / *gesamt != gezeigt) {
            gezeigt = summe * 100 / *gesamt;
            status("Lädt … " + std::to_string(gezeigt) + " %");
          }
        });
    --laufend;
  });
  orvel::host::gtk::im_hintergrund([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    orvel::updater::http_get(argv[2], "application/json", o, 1 << 20);
    --laufend;
  });

  letzter = Uhr::now();
  g_timeout_add(5, takt, nullptr);
  gtk_main();
  std::printf("%.1f\n", laengster_ms);
}
