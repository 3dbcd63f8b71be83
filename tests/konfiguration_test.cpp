#include <konfiguration.h>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(Konfiguration, Identitaet) {
  EXPECT_EQ(konfiguration::produkt_name, "Orvel Dashboard");
  EXPECT_EQ(konfiguration::version, "1.0.1");
  EXPECT_EQ(konfiguration::kennung, "de.orvel.dashboard");
  EXPECT_EQ(konfiguration::beschreibung, "Orvel Dashboard \u2013 Desktop-App");
  EXPECT_EQ(konfiguration::paket_name, "orvel-desktop");
  // The public key is the Base64 of a whole two-line minisign .pub file.
  EXPECT_EQ(konfiguration::updater_pubkey.size(), 152u);
  EXPECT_EQ(konfiguration::updater_install_modus, "passive");
  ASSERT_EQ(konfiguration::updater_endpoints.size(), 1u);
  EXPECT_TRUE(konfiguration::updater_endpoints[0].starts_with("https://"));
  // The engine's developer tools ship only with the demo's throwaway
  // certificate, never in a build that trusts the system's store alone.
  EXPECT_EQ(konfiguration::entwicklerwerkzeuge, !konfiguration::test_zertifikat_pem.empty());
}

TEST(Konfiguration, JederBefehlIstFreigegeben) {
  ASSERT_EQ(konfiguration::befehlsrechte.size(), 6u);
  for (const auto& recht : konfiguration::befehlsrechte) {
    bool frei = false;
    for (const auto& freigabe : konfiguration::freigaben)
      for (auto r : freigabe.rechte) frei |= r == recht.erlauben;
    EXPECT_TRUE(frei) << recht.befehl;
  }
}

}  // namespace
}  // namespace orvel
