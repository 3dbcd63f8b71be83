#include "host/paket.h"

#include <gtest/gtest.h>

#include "updater/installer.h"

namespace orvel {
namespace {

TEST(Paket, BefehlMitUndOhneAdminPrompt) {
  using V = std::vector<std::string>;
  EXPECT_EQ(host::paket_befehl("/tmp/u.1/update.deb", true),
            (V{"/usr/bin/apt-get", "install", "-y", "-q", "/tmp/u.1/update.deb"}));
  EXPECT_EQ(
      host::paket_befehl("/tmp/u.1/update.deb", false),
      (V{"/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y", "-q", "/tmp/u.1/update.deb"}));
  // apt-get takes a bare name for a package in its lists, never a file.
  EXPECT_TRUE(host::paket_befehl("update.deb", true).back().starts_with("/"));
}

TEST(Paket, DerFehlerSagtWarum) {
  struct Fall {
    int code;
    std::string ausgabe;
    bool als_root;
    std::string erwartet;
  };
  const Fall faelle[] = {
      {126, "", false, "Die Anmeldung als Administrator wurde abgebrochen."},
      {127,
       "Error executing command as another user: Not authorized\n\nThis incident has been "
       "reported.\n",
       false, "This incident has been reported."},
      {100,
       "Reading package lists...\nE: Could not get lock /var/lib/dpkg/lock-frontend\r\n"
       "E: Unable to acquire the dpkg frontend lock, is another process using it?\n   \n",
       true, "E: Unable to acquire the dpkg frontend lock, is another process using it?"},
      // A root run that ends 126 is apt-get's own code, not a closed prompt.
      {126, "", true, "Die Paketverwaltung endete mit Code 126."},
      {137, "\n\n", true, "Die Paketverwaltung endete mit Code 137."},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(host::paket_fehler(f.code, f.ausgabe, f.als_root), f.erwartet) << f.code;
}

TEST(Paket, NurEinDebianPaketGehtAnDasPaketwerkzeug) {
  const auto pruefen = [](std::string_view kopf) {
    return updater::deb_pruefen(std::as_bytes(std::span(kopf.data(), kopf.size()))).has_value();
  };
  EXPECT_TRUE(
      pruefen("!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n"));
  EXPECT_TRUE(pruefen("!<arch>\ndebian-binary/  0           0     0     644     4         `\n"));
  EXPECT_FALSE(pruefen("!<arch>\ncontrol.tar.gz  "));  // some other ar archive
  EXPECT_FALSE(
      pruefen("\x7f"
              "ELF\x02\x01\x01"));
  EXPECT_FALSE(pruefen(""));
}

}  // namespace
}  // namespace orvel
