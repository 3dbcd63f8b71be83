// Test tables write the build's parent domain as {D} and the example label as
// {B}, so that they hold for every configuration the tests are built with.
#pragma once

#include <konfiguration.h>

#include <string>
#include <string_view>

namespace orvel::test {

inline std::string mit_werten(std::string_view vorlage) {
  std::string text(vorlage);
  const auto ersetzen = [&](std::string_view platzhalter, std::string_view wert) {
    for (size_t i = text.find(platzhalter); i != std::string::npos;
         i = text.find(platzhalter, i + wert.size()))
      text.replace(i, platzhalter.size(), wert);
  };
  ersetzen("{D}", konfiguration::basis_domain);
  ersetzen("{B}", konfiguration::beispiel_firma);
  return text;
}

}  // namespace orvel::test
