// The routes to the release server, from what the system's settings say.
#include "host/proxy.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include "updater/http.h"

namespace orvel::host {
namespace {

TEST(Proxy, AntwortDesResolversInCurlsForm) {
  const struct {
    const char* uri;
    std::optional<std::string> curl;
  } faelle[] = {
      {"direct://", ""},
      {"http://127.0.0.1:3128", "http://127.0.0.1:3128"},
      {"HTTP://Proxy:8080", "http://Proxy:8080"},
      {"http://nutzer:p%40ss@proxy:8080", "http://nutzer:p%40ss@proxy:8080"},
      {"socks://s:1080", "socks5h://s:1080"},
      {"socks5://s:1080", "socks5://s:1080"},
      {"ftp://f:21", std::nullopt},
      {"use-proxy:", std::nullopt},
      {"http://", std::nullopt},
  };
  for (const auto& f : faelle) EXPECT_EQ(als_curl_proxy(f.uri), f.curl) << f.uri;
}

TEST(Proxy, ZugangsdatenNieInEinerMeldung) {
  EXPECT_EQ(ohne_zugangsdaten("http://nutzer:geheim@proxy:8080"), "http://proxy:8080");
  EXPECT_EQ(ohne_zugangsdaten("http://proxy:8080"), "http://proxy:8080");
  EXPECT_EQ(ohne_zugangsdaten("n:g@proxy:1"), "proxy:1");
  EXPECT_EQ(ohne_zugangsdaten("http://proxy:1/pfad@x"), "http://proxy:1/pfad@x");
}

TEST(Proxy, WinHttpListe) {
  using L = std::vector<std::string>;
  EXPECT_EQ(winhttp_proxies("proxy:8080", "https"), L{"http://proxy:8080"});
  EXPECT_EQ(winhttp_proxies("a:1; b:2", "https"), (L{"http://a:1", "http://b:2"}));
  EXPECT_EQ(winhttp_proxies("http=a:1;HTTPS=b:2;ftp=c:3", "https"), L{"http://b:2"});
  EXPECT_EQ(winhttp_proxies("http=a:1", "https"), L{});
  EXPECT_EQ(winhttp_proxies("socks5://s:1080", "https"), L{"socks5://s:1080"});
  EXPECT_EQ(winhttp_proxies("", "https"), L{});
  EXPECT_EQ(winhttp_proxies("a:1; DIRECT", "https"), (L{"http://a:1", ""}));
}

TEST(Proxy, WinHttpUmgehungen) {
  const struct {
    const char* host;
    const char* liste;
    bool umgehen;
  } faelle[] = {
      {"intranet", "<local>", true},
      {"updates.orvel.de", "<local>", false},
      {"updates.orvel.de", "*.orvel.de", true},
      {"UPDATES.Orvel.DE", "*.orvel.de", true},
      {"orvel.de", "*.orvel.de", false},
      {"evilorvel.de", "*.orvel.de", false},
      {"updates.orvel.de", "a.example;https://*.orvel.de", true},
      {"10.1.2.3", "10.*", true},
      {"updates.orvel.de", "", false},
      {"updates.orvel.de", "*", true},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(winhttp_umgehen(f.host, f.liste), f.umgehen) << f.host << " / " << f.liste;
}

// A proxy that asks who is calling gets the Windows user's own logon
// (Negotiate or NTLM with an empty name: SSPI), unless its address names a
// user; wine has neither, so the choice is shown here.
TEST(Proxy, AnmeldungAmProxy) {
  using updater::proxy_anmeldung;
  const auto eigene = proxy_anmeldung("http://proxy:8080", true);
  EXPECT_EQ(eigene.arten, static_cast<unsigned long>(CURLAUTH_NEGOTIATE | CURLAUTH_NTLM));
  EXPECT_TRUE(eigene.eigene_anmeldung);
  for (const auto& [proxy, windows] :
       {std::pair{"http://nutzer:pw@proxy:8080", true}, std::pair{"http://proxy:8080", false},
        std::pair{"http://nutzer:pw@proxy:8080", false}}) {
    const auto a = proxy_anmeldung(proxy, windows);
    EXPECT_EQ(a.arten, static_cast<unsigned long>(CURLAUTH_ANY)) << proxy;
    EXPECT_FALSE(a.eigene_anmeldung) << proxy;
  }
}

}  // namespace
}  // namespace orvel::host
