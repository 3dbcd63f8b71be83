#include "host/gtk/ui_thread.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

#include "host/gtk/hintergrund.h"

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

// Update work yields to the window, and only its own thread does.
TEST(Hintergrund, LaeuftUnterDemFenster) {
  const int fenster = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  std::promise<int> gemessen;
  ASSERT_TRUE(im_hintergrund(
      [&gemessen] { gemessen.set_value(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()))); }));
  EXPECT_EQ(gemessen.get_future().get(), std::min(fenster + 10, 19));
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), fenster);
}

}  // namespace
}  // namespace orvel::host::gtk
