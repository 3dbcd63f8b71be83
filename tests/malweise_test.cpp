#include "host/gtk/malweise.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace orvel::host::gtk {
namespace {

namespace fs = std::filesystem;

TEST(Malweise, NurEinRenderKnotenZaehltAlsGpu) {
  const fs::path basis = fs::path(testing::TempDir()) / "malweise";
  fs::remove_all(basis);
  struct Fall {
    const char* name;
    std::vector<const char*> eintraege;
    bool gpu;
  };
  // A virtual machine's display device alone (card0) draws nothing
  // accelerated; a render node does, also where no card node is visible.
  const Fall faelle[] = {
      {"leer", {}, false},
      {"nur_karte", {"card0", "by-path"}, false},
      {"karte_und_knoten", {"card0", "renderD128"}, true},
      {"nur_knoten", {"renderD129"}, true},
  };
  for (const Fall& fall : faelle) {
    const fs::path ordner = basis / fall.name;
    fs::create_directories(ordner);
    for (const char* e : fall.eintraege) std::ofstream(ordner / e).put('x');
    EXPECT_EQ(hat_render_knoten(ordner), fall.gpu) << fall.name;
  }
  EXPECT_FALSE(hat_render_knoten(basis / "fehlt"));
  // A file where the folder should be: no GPU, and no throw.
  std::ofstream(basis / "datei").put('x');
  EXPECT_FALSE(hat_render_knoten(basis / "datei"));
  fs::remove_all(basis);
}

}  // namespace
}  // namespace orvel::host::gtk
