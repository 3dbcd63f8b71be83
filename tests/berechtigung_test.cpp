/*
 * Fixes the rules that decide what a web page may ask of the shell: recht_fuer turns a command
 * into the right it needs, and recht_erteilt decides whether a window showing a given page holds
 * that right. im_oeffner_bereich separately limits which links may be opened outside. A page is
 * judged by its scheme, host and port, so the domain appearing elsewhere in the address gains
 * nothing.
 */
#include "host/berechtigung.h"

#include <gtest/gtest.h>

#include "platzhalter.h"

namespace orvel::host {
namespace {

using test::mit_werten;

TEST(Berechtigung, WerDarfWas) {
  struct Fall {
    std::string fenster, seite, recht;
    bool erlaubt;
  };
  // Window, page and right must all fit. Nested subdomains such as a.b.c.{D} pass, while the bare
  // domain, plain http and an extra port do not. The refused look-alikes carry the domain in the
  // query, the path, the user part before @, or the front of a longer host.
  const std::vector<Fall> faelle = {
      {"main", "orvel://localhost/index.html", "allow-start-modus", true},
      {"main", "https://acme.{D}/seite?x=1", "allow-firma-setzen", true},
      {"main", "https://a.b.c.{D}/", "allow-update-suchen", true},
      {"main", "https://acme.{D}/", "opener:default", true},
      {"main", "http://acme.{D}/", "allow-start-modus", false},
      {"main", "https://{D}/", "allow-start-modus", false},
      {"main", "https://evil.com/?x=.{D}", "allow-start-modus", false},
      {"main", "https://acme.{D}.evil.com/", "allow-start-modus", false},
      {"main", "https://acme.{D}@evil.com/", "allow-start-modus", false},
      {"main", "https://evil.com/.{D}", "allow-start-modus", false},
      {"main", "https://acme.{D}:8443/", "allow-start-modus", false},
      {"main", "orvel://anderer/index.html", "allow-start-modus", false},
      {"main", "about:blank", "allow-start-modus", false},
      {"main", "", "allow-start-modus", false},
      {"andere", "orvel://localhost/index.html", "allow-start-modus", false},
      {"main", "orvel://localhost/index.html", "deny-start-modus", false},
      {"main", "orvel://localhost/index.html", "updater:default", false},
      {"main", "orvel://localhost/index.html", "", false},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(recht_erteilt(f.fenster, mit_werten(f.seite), f.recht), f.erlaubt)
        << f.seite << " " << f.recht;
}

TEST(Berechtigung, RechtFuerBefehl) {
  EXPECT_EQ(recht_fuer("firma_setzen"), "allow-firma-setzen");
  EXPECT_EQ(recht_fuer("update_installieren"), "allow-update-installieren");
  EXPECT_EQ(recht_fuer(oeffner_befehl), oeffner_recht);
  // An unknown command gives the empty right, which recht_erteilt refuses in the table above.
  EXPECT_EQ(recht_fuer("plugin_irgendwas"), "");
}

TEST(Berechtigung, OeffnerBereich) {
  for (const char* url : {"https://x.de", "http://x", "mailto:a@b", "tel:1"})
    EXPECT_TRUE(im_oeffner_bereich(url)) << url;
  // A scheme alone is not enough, as mailto: shows, and upper-case schemes do not match.
  for (const char* url :
       {"file:///etc/passwd", "javascript:1", "ftp://x", "HTTPS://x", "mailto:", ""})
    EXPECT_FALSE(im_oeffner_bereich(url)) << url;
}

}  // namespace
}  // namespace orvel::host
