#include "host/gtk/ui_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvel::host::gtk {
namespace {

void ui_thread_leeren() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(UiThread, VonNeuesterArbeitWartetNurEine) {
  Neueste status;
  std::vector<int> gelaufen;
  // A worker far faster than the UI thread: a thousand progress texts while
  // the main loop does not run.
  std::thread([&] {
    for (int i = 0; i < 1000; ++i) status.im_ui_thread([&gelaufen, i] { gelaufen.push_back(i); });
  }).join();
  ui_thread_leeren();
  EXPECT_EQ(gelaufen, std::vector<int>{999});

  // Once the UI thread has run it, the next one is posted afresh.
  status.im_ui_thread([&gelaufen] { gelaufen.push_back(1000); });
  ui_thread_leeren();
  EXPECT_EQ(gelaufen, (std::vector<int>{999, 1000}));
}

TEST(UiThread, GewoehnlicheArbeitLaeuftGanzUndInReihenfolge) {
  std::vector<int> gelaufen;
  for (int i = 0; i < 3; ++i) im_ui_thread([&gelaufen, i] { gelaufen.push_back(i); });
  ui_thread_leeren();
  EXPECT_EQ(gelaufen, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace orvel::host::gtk
