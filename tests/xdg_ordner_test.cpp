// Where the per-user folders lie when the environment is odd.
#include "host/xdg_ordner.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace orvel::host {
namespace {

class Umgebung {
 public:
  Umgebung(const char* name, const char* wert) : name_(name) {
    if (const char* alt = std::getenv(name)) alt_ = alt;
    wert ? ::setenv(name, wert, 1) : ::unsetenv(name);
  }
  ~Umgebung() { alt_ ? ::setenv(name_, alt_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> alt_;
};

TEST(XdgOrdner, OhneHomeDerOrdnerDesKontos) {
  const std::filesystem::path konto = ::getpwuid(::getuid())->pw_dir;
  Umgebung ohne_config("XDG_CONFIG_HOME", nullptr), ohne_daten("XDG_DATA_HOME", nullptr);
  for (const char* home : {static_cast<const char*>(nullptr), "", "relativ/home"}) {
    Umgebung h("HOME", home);
    EXPECT_EQ(roaming_ordner("k").value(), konto / ".config" / "k") << (home ? home : "(unset)");
    EXPECT_EQ(lokaler_ordner("k").value(), konto / ".local/share" / "k");
  }
  // A name that is not UTF-8 is a name all the same.
  Umgebung h("HOME", "/tmp/h\xE9me");
  EXPECT_EQ(roaming_ordner("k").value().native(), "/tmp/h\xE9me/.config/k");
}

}  // namespace
}  // namespace orvel::host
