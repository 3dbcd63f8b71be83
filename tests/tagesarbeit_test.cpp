// The shared decisions of a day's work in the window: what pages may ask of
// the machine, the spell checker's languages from the locale's names, the
// find bar's count.
#include <konfiguration.h>

#include "host/erlaubnis.h"
#include "host/sprachen.h"
#include "host/suche.h"

#include <gtest/gtest.h>

namespace orvel::host {
namespace {

TEST(Erlaubnis, NurDieSeitenDerFirma) {
  const std::string basis(konfiguration::basis_domain);
  const std::string firma = "https://acme." + basis + "/aufgaben";
  struct Fall {
    Recht recht;
    std::string seite;
    bool aus_rahmen;
    Entscheid entscheid;
  };
  for (const Fall& f : {
           Fall{Recht::benachrichtigung, firma, false, Entscheid::erlauben},
           Fall{Recht::standort, firma, false, Entscheid::fragen},
           Fall{Recht::kamera_und_mikrofon, firma, false, Entscheid::fragen},
           Fall{Recht::zwischenablage, firma, false, Entscheid::fragen},
           Fall{Recht::anderes, firma, false, Entscheid::engine},
           // A frame, the built-in pages, the bare parent domain, plain http
           // and foreign hosts get nothing.
           Fall{Recht::benachrichtigung, firma, true, Entscheid::ablehnen},
           Fall{Recht::standort, firma, true, Entscheid::ablehnen},
           Fall{Recht::benachrichtigung, "orvel://localhost/index.html", false,
                Entscheid::ablehnen},
           Fall{Recht::benachrichtigung, "https://" + basis + "/", false, Entscheid::ablehnen},
           Fall{Recht::benachrichtigung, "http://acme." + basis + "/", false, Entscheid::ablehnen},
           Fall{Recht::standort, "https://acme." + basis + ".fremd.example/", false,
                Entscheid::ablehnen},
           Fall{Recht::benachrichtigung, "about:blank", false, Entscheid::ablehnen},
       })
    EXPECT_EQ(erlaubnis(f.recht, f.seite, f.aus_rahmen), f.entscheid) << f.seite;
  EXPECT_EQ(erlaubnis_frage(Recht::standort, firma),
            "„acme." + basis + "“ möchte Ihren Standort verwenden.");
  EXPECT_EQ(erlaubnis_frage(Recht::mikrofon, "https://acme." + basis + ":8443/x?y#z"),
            "„acme." + basis + ":8443“ möchte Ihr Mikrofon verwenden.");
}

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

TEST(Suche, ZaehlerUndSchritte) {
  EXPECT_EQ(such_anzeige({}), "");
  EXPECT_EQ(such_anzeige({true, 0, 0}), "Nicht gefunden");
  EXPECT_EQ(such_anzeige({true, 12, 3}), "3 von 12");
  // Round the ends, as the engine goes.
  EXPECT_EQ(such_schritt({true, 3, 3}, true).aktuell, 1u);
  EXPECT_EQ(such_schritt({true, 3, 1}, false).aktuell, 3u);
  EXPECT_EQ(such_schritt({true, 3, 2}, true).aktuell, 3u);
  EXPECT_EQ(such_schritt({true, 0, 0}, true).aktuell, 0u);
}

}  // namespace
}  // namespace orvel::host
