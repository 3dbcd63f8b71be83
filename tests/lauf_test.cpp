// Running a program to its end: what it answers, how it ended, and that a
// stuck one is ended rather than waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "host/lauf.h"

namespace orvel::host {
namespace {

using namespace std::chrono_literals;

std::expected<Lauf, std::string> sh(const std::string& skript,
                                    std::chrono::milliseconds grenze = 20s) {
  return lauf_abwarten("/bin/sh", {"-c", skript}, grenze);
}

TEST(Lauf, AntwortCodeUndEnde) {
  const struct {
    std::string skript;
    std::expected<Lauf, std::string> erwartet;
  } faelle[] = {
      {"printf '1.0.2\\n'", Lauf{0, "1.0.2\n"}},
      {"echo kaputt >&2; echo halb; exit 3", Lauf{3, "halb\n"}},
      {"echo weg; kill -9 $$", std::unexpected("it was ended by signal 9 (Killed)")},
      // Stuck, with its output closed or open: ended, not waited for.
      {"exec >&-; exec sleep 30", std::unexpected("it had not ended within 300 ms")},
      {"echo fast; exec sleep 30", std::unexpected("it had not ended within 300 ms")},
  };
  for (const auto& f : faelle) {
    const auto lauf = sh(f.skript, 300ms);
    ASSERT_EQ(lauf.has_value(), f.erwartet.has_value()) << f.skript;
    if (lauf)
      EXPECT_EQ(std::pair(lauf->code, lauf->ausgabe),
                std::pair(f.erwartet->code, f.erwartet->ausgabe))
          << f.skript;
    else
      EXPECT_EQ(lauf.error(), f.erwartet.error()) << f.skript;
  }
}

TEST(Lauf, VielAusgabeBlockiertNicht) {
  const auto lauf = sh("head -c 1000000 /dev/zero");
  ASSERT_TRUE(lauf) << lauf.error();
  EXPECT_EQ(lauf->code, 0);
  EXPECT_EQ(lauf->ausgabe, std::string(groesste_ausgabe, '\0'));
}

TEST(Lauf, FehlendesProgramm) {
  EXPECT_EQ(lauf_abwarten("/nicht/da", {}, 5s).error(), "No such file or directory (os error 2)");
}

TEST(Lauf, NurDieStandardkanaeleErbtEr) {
  // A descriptor this process left inheritable, as a library might.
  const int offen = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(offen, 3);
  const auto lauf = sh("[ -e /proc/$$/fd/" + std::to_string(offen) + " ] && echo offen; echo ende");
  ::close(offen);
  ASSERT_TRUE(lauf) << lauf.error();
  EXPECT_EQ(lauf->ausgabe, "ende\n");
}

}  // namespace
}  // namespace orvel::host
