// The spell checker's languages from the locale's names.
#include "host/sprachen.h"

#include <gtest/gtest.h>

namespace orvel::host {
namespace {

TEST(Sprachen, AusDemLocale) {
  using Liste = std::vector<std::string>;
  EXPECT_EQ(rechtschreib_sprachen({"de_AT.UTF-8@euro", "de_AT.UTF-8", "de_AT", "de", "C"}),
            (Liste{"de_AT", "de_DE", "en_US"}));
  EXPECT_EQ(rechtschreib_sprachen({"fr_FR.UTF-8", "fr_FR", "fr", "C"}),
            (Liste{"fr_FR", "de_DE", "en_US"}));
  EXPECT_EQ(rechtschreib_sprachen({"en_US.UTF-8", "de_DE"}), (Liste{"en_US", "de_DE"}));
  // The C locale, and names that are no language and country.
  EXPECT_EQ(rechtschreib_sprachen({"C.UTF-8", "C", "POSIX", "../x_Y", "DE_de"}),
            (Liste{"de_DE", "en_US"}));
}

}  // namespace
}  // namespace orvel::host
