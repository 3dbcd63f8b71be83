#include "updater/http.h"

#include <charconv>
#include <memory>
#include <mutex>
#include <vector>

#include "host/proxy.h"
#include "updater/bibliotheken.h"

namespace orvel::updater {
namespace {

struct Lauf {
  const Curl* api = nullptr;
  CURL* curl = nullptr;
  HttpAntwort antwort;
  std::uint64_t hoechstens = 0;
  std::uint64_t empfangen = 0;
  const Ablage* ablage = nullptr;
  const Stueck* stueck = nullptr;
  std::optional<std::string> fehler;  // why the body was refused
};

std::string zu_gross(std::uint64_t hoechstens) {
  return "the response is larger than " + std::to_string(hoechstens) + " bytes";
}

std::string_view ohne_rand(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

size_t kopf(char* daten, size_t groesse, size_t anzahl, void* nutzer) {
  auto& lauf = *static_cast<Lauf*>(nutzer);
  const std::string_view zeile(daten, groesse * anzahl);
  // A redirect starts a new response: forget what the previous one said.
  if (zeile.starts_with("HTTP/")) lauf.antwort.laenge.reset();
  const size_t doppelpunkt = zeile.find(':');
  if (doppelpunkt != std::string_view::npos) {
    std::string name(zeile.substr(0, doppelpunkt));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "content-length")
      lauf.antwort.laenge = laenge_lesen(ohne_rand(zeile.substr(doppelpunkt + 1)));
  }
  return groesse * anzahl;
}

size_t koerper(char* daten, size_t groesse, size_t anzahl, void* nutzer) {
  auto& lauf = *static_cast<Lauf*>(nutzer);
  const size_t n = groesse * anzahl;
  // The body of a refused request is neither kept nor counted as progress.
  long status = 0;
  lauf.api->easy_getinfo(lauf.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return n;
  // Refused at its first piece when it announces too much, else as soon as
  // it has sent too much: an endless body costs no more than the limit.
  if ((lauf.antwort.laenge && *lauf.antwort.laenge > lauf.hoechstens) ||
      n > lauf.hoechstens - lauf.empfangen) {
    lauf.fehler = zu_gross(lauf.hoechstens);
    return 0;
  }
  lauf.empfangen += n;
  if (lauf.ablage) {
    if (auto ok = (*lauf.ablage)(std::string_view(daten, n)); !ok) {
      lauf.fehler = ok.error();
      return 0;
    }
  } else {
    lauf.antwort.koerper.append(daten, n);
  }
  if (lauf.stueck && *lauf.stueck) (*lauf.stueck)(n, lauf.antwort.laenge);
  return n;
}

void einmal_initialisieren(const Curl& api) {
  static std::once_flag einmal;
  std::call_once(einmal, [&api] { api.global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

ProxyAnmeldung proxy_anmeldung(std::string_view proxy, bool windows) {
  const size_t trenner = proxy.find("://");
  const std::string_view rest =
      trenner == std::string_view::npos ? proxy : proxy.substr(trenner + 3);
  const bool nennt_nutzer = rest.substr(0, rest.find('/')).find('@') != std::string_view::npos;
  // Windows: the user's logon, as the browser gives it to the same proxy.
  if (windows && !nennt_nutzer) return {CURLAUTH_NEGOTIATE | CURLAUTH_NTLM, true};
  return {CURLAUTH_ANY, false};
}

std::optional<std::uint64_t> laenge_lesen(std::string_view wert) {
  if (wert.starts_with('+')) wert.remove_prefix(1);
  if (wert.empty()) return std::nullopt;
  for (char c : wert)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t n = 0;
  const auto [p, fehler] = std::from_chars(wert.data(), wert.data() + wert.size(), n);
  if (fehler != std::errc() || p != wert.data() + wert.size()) return std::nullopt;
  return n;
}

std::string status_text(long status) {
  const char* grund = "";
  switch (status) {
    case 200:
      grund = "OK";
      break;
    case 201:
      grund = "Created";
      break;
    case 202:
      grund = "Accepted";
      break;
    case 204:
      grund = "No Content";
      break;
    case 206:
      grund = "Partial Content";
      break;
    case 300:
      grund = "Multiple Choices";
      break;
    case 301:
      grund = "Moved Permanently";
      break;
    case 302:
      grund = "Found";
      break;
    case 303:
      grund = "See Other";
      break;
    case 304:
      grund = "Not Modified";
      break;
    case 307:
      grund = "Temporary Redirect";
      break;
    case 308:
      grund = "Permanent Redirect";
      break;
    case 400:
      grund = "Bad Request";
      break;
    case 401:
      grund = "Unauthorized";
      break;
    case 403:
      grund = "Forbidden";
      break;
    case 404:
      grund = "Not Found";
      break;
    case 405:
      grund = "Method Not Allowed";
      break;
    case 408:
      grund = "Request Timeout";
      break;
    case 410:
      grund = "Gone";
      break;
    case 429:
      grund = "Too Many Requests";
      break;
    case 500:
      grund = "Internal Server Error";
      break;
    case 501:
      grund = "Not Implemented";
      break;
    case 502:
      grund = "Bad Gateway";
      break;
    case 503:
      grund = "Service Unavailable";
      break;
    case 504:
      grund = "Gateway Timeout";
      break;
    default:
      break;
  }
  return *grund ? std::to_string(status) + " " + grund : std::to_string(status);
}

namespace {

// One try on one route: `proxy` nothing for libcurl's own choice, "" for a
// direct connection, else the proxy's URL. `unterwegs` tells whether the
// route failed before any answer came, so another route may be tried.
std::expected<HttpAntwort, std::string> versuchen(
    const Curl& api, const std::string& url, std::string_view accept, const HttpOptionen& optionen,
    std::uint64_t hoechstens, const Ablage* ablage, const Stueck& stueck,
    const std::optional<std::string>& proxy, bool& unterwegs) {
  unterwegs = false;
  std::unique_ptr<CURL, decltype(api.easy_cleanup)> curl(api.easy_init(), api.easy_cleanup);
  if (!curl) return std::unexpected("failed to initialise the HTTP client");
  CURL* c = curl.get();

  Lauf lauf;
  lauf.api = &api;
  lauf.curl = c;
  lauf.hoechstens = hoechstens;
  lauf.ablage = ablage;
  lauf.stueck = &stueck;
  char fehler[CURL_ERROR_SIZE] = {};
  const std::string accept_kopf = "Accept: " + std::string(accept);
  std::unique_ptr<curl_slist, decltype(api.slist_free_all)> koepfe(
      api.slist_append(nullptr, accept_kopf.c_str()), api.slist_free_all);

  api.easy_setopt(c, CURLOPT_URL, url.c_str());
  api.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  api.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  api.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  api.easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  api.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  const long still = static_cast<long>(optionen.stillstand.count());
  api.easy_setopt(c, CURLOPT_CONNECTTIMEOUT, still);
  api.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  api.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, still);
  // Larger pieces: fewer progress calls, each of which costs a page update.
  api.easy_setopt(c, CURLOPT_BUFFERSIZE, 1024L * 1024);
  api.easy_setopt(c, CURLOPT_HTTPHEADER, koepfe.get());
  api.easy_setopt(c, CURLOPT_USERAGENT, optionen.user_agent.c_str());
  api.easy_setopt(c, CURLOPT_ERRORBUFFER, fehler);
  api.easy_setopt(c, CURLOPT_HEADERFUNCTION, kopf);
  api.easy_setopt(c, CURLOPT_HEADERDATA, &lauf);
  api.easy_setopt(c, CURLOPT_WRITEFUNCTION, koerper);
  api.easy_setopt(c, CURLOPT_WRITEDATA, &lauf);
  curl_blob ca{};
  if (!optionen.ca_pem.empty()) {
    ca.data = const_cast<char*>(optionen.ca_pem.data());
    ca.len = optionen.ca_pem.size();
    ca.flags = CURL_BLOB_COPY;
    api.easy_setopt(c, CURLOPT_CAINFO_BLOB, &ca);
  }

  if (proxy) {
    api.easy_setopt(c, CURLOPT_PROXY, proxy->c_str());
#ifdef _WIN32
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    const ProxyAnmeldung anmeldung = proxy_anmeldung(*proxy, windows);
    api.easy_setopt(c, CURLOPT_PROXYAUTH, anmeldung.arten);
    if (anmeldung.eigene_anmeldung) api.easy_setopt(c, CURLOPT_PROXYUSERPWD, ":");
  }
#ifdef _WIN32
  // Behind a proxy that inspects TLS the revocation servers are often out of
  // reach: their silence does not fail the update (browsers do the same).
  // The chain is still checked against the system's store, and the signature
  // still decides what is installed.
  api.easy_setopt(c, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif

  const CURLcode ergebnis = api.easy_perform(c);
  if (ergebnis != CURLE_OK) {
    long status = 0;
    api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    unterwegs = status == 0 && lauf.empfangen == 0 && !lauf.fehler;
    // Partial bytes of a failed transfer are never used.
    std::string grund = lauf.fehler ? *lauf.fehler : *fehler ? fehler : api.easy_strerror(ergebnis);
    if (ergebnis == CURLE_OPERATION_TIMEDOUT)
      grund = "the server sent nothing for " + std::to_string(still) + " seconds";
    if (proxy && !proxy->empty()) grund += " (via proxy " + host::ohne_zugangsdaten(*proxy) + ")";
    return std::unexpected("error sending request for url (" + url + "): " + grund);
  }
  api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &lauf.antwort.status);
  return std::move(lauf.antwort);
}

// The routes the settings give, in turn, until one reaches the server: a
// list may name several proxies and a direct connection. A route that failed
// after the server answered is not left for another: its error stands.
std::expected<HttpAntwort, std::string> holen(const std::string& url, std::string_view accept,
                                              const HttpOptionen& optionen,
                                              std::uint64_t hoechstens, const Ablage* ablage,
                                              const Stueck& stueck) {
  const auto geladen = updater::curl();
  if (!geladen) return std::unexpected("failed to load the HTTP client: " + geladen.error());
  const Curl& api = **geladen;
  einmal_initialisieren(api);
  std::vector<std::optional<std::string>> wege;
  if (optionen.proxies)
    for (auto& weg : optionen.proxies(url)) wege.emplace_back(std::move(weg));
  if (wege.empty()) wege.emplace_back(std::nullopt);
  std::expected<HttpAntwort, std::string> ergebnis = std::unexpected(std::string());
  for (const auto& weg : wege) {
    bool unterwegs = false;
    ergebnis = versuchen(api, url, accept, optionen, hoechstens, ablage, stueck, weg, unterwegs);
    if (ergebnis || !unterwegs) break;
  }
  return ergebnis;
}

}  // namespace

std::expected<HttpAntwort, std::string> http_get(const std::string& url, std::string_view accept,
                                                 const HttpOptionen& optionen,
                                                 std::uint64_t hoechstens) {
  return holen(url, accept, optionen, hoechstens, nullptr, {});
}

std::expected<HttpAntwort, std::string> http_laden(const std::string& url, std::string_view accept,
                                                   const HttpOptionen& optionen,
                                                   std::uint64_t hoechstens, const Ablage& ablage,
                                                   const Stueck& stueck) {
  return holen(url, accept, optionen, hoechstens, &ablage, stueck);
}

}  // namespace orvel::updater
