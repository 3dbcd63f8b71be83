/*
 * Turns proxy settings into routes that libcurl understands, by text rules alone. als_curl_proxy
 * translates a single resolver answer, while winhttp_proxies filters a whole list by URL scheme
 * and keeps its order. In both, an empty string means a direct connection. winhttp_umgehen splits
 * its list with the same helper and matches each entry as a wildcard pattern.
 */
#include "host/proxy.h"

#include <cctype>

namespace orvel::host {
namespace {

std::string klein(std::string_view s) {
  std::string aus(s);
  // tolower is undefined for negative values, which a plain char above 127 can be.
  for (char& c : aus) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return aus;
}

// The entries of a WinHTTP list: separated by semicolons or blanks.
std::vector<std::string_view> eintraege(std::string_view liste) {
  std::vector<std::string_view> aus;
  size_t i = 0;
  while (i < liste.size()) {
    const size_t ende = liste.find_first_of("; \t\r\n", i);
    const std::string_view e = liste.substr(i, ende == std::string_view::npos ? ende : ende - i);
    if (!e.empty()) aus.push_back(e);
    if (ende == std::string_view::npos) break;
    i = ende + 1;
  }
  return aus;
}

// `muster` with "*" for any run of characters, matched against all of `text`.
bool passt(std::string_view muster, std::string_view text) {
  // On a mismatch the last star takes one more character and matching resumes behind it. "*ab" on
  // "aab": the second "a" fails against "b", the star swallows the first "a", and "ab" then fits.
  size_t m = 0, t = 0, stern = std::string_view::npos, ab = 0;
  while (t < text.size()) {
    if (m < muster.size() && muster[m] == '*') {
      stern = m++;
      ab = t;
    } else if (m < muster.size() && muster[m] == text[t]) {
      ++m;
      ++t;
    } else if (stern != std::string_view::npos) {
      m = stern + 1;
      t = ++ab;
    } else {
      return false;
    }
  }
  while (m < muster.size() && muster[m] == '*') ++m;
  return m == muster.size();
}

}  // namespace

std::optional<std::string> als_curl_proxy(std::string_view uri) {
  // Without "://" find gives npos and the whole text is the kind, so a bare "direct" counts too.
  const std::string u = klein(uri.substr(0, uri.find("://")));
  if (u == "direct") return std::string();
  const size_t trenner = uri.find("://");
  if (trenner == std::string_view::npos || trenner + 3 >= uri.size()) return std::nullopt;
  const std::string_view rest = uri.substr(trenner + 3);
  // GIO's "socks" is version 5, names resolved by the proxy.
  if (u == "socks") return "socks5h://" + std::string(rest);
  for (const char* art : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"})
    if (u == art) return u + "://" + std::string(rest);
  return std::nullopt;
}

std::string ohne_zugangsdaten(std::string_view proxy) {
  const size_t trenner = proxy.find("://");
  const size_t start = trenner == std::string_view::npos ? 0 : trenner + 3;
  const size_t at = proxy.find('@', start);
  const size_t pfad = proxy.find('/', start);
  if (at == std::string_view::npos || (pfad != std::string_view::npos && pfad < at))
    return std::string(proxy);
  return std::string(proxy.substr(0, start)) + std::string(proxy.substr(at + 1));
}

std::vector<std::string> winhttp_proxies(std::string_view liste, std::string_view schema) {
  std::vector<std::string> aus;
  for (std::string_view e : eintraege(liste)) {
    if (const size_t gleich = e.find('='); gleich != std::string_view::npos) {
      if (klein(e.substr(0, gleich)) != klein(schema)) continue;
      e.remove_prefix(gleich + 1);
    }
    if (e.empty()) continue;
    if (klein(e) == "direct") {
      aus.emplace_back();
      continue;
    }
    aus.push_back(e.find("://") == std::string_view::npos ? "http://" + std::string(e)
                                                          : std::string(e));
  }
  return aus;
}

bool winhttp_umgehen(std::string_view host, std::string_view umgehungen) {
  const std::string h = klein(host);
  for (std::string_view e : eintraege(umgehungen)) {
    std::string muster = klein(e);
    if (muster == "<local>") {
      if (h.find('.') == std::string::npos) return true;
      continue;
    }
    if (const size_t trenner = muster.find("://"); trenner != std::string::npos)
      muster.erase(0, trenner + 3);
    if (passt(muster, h)) return true;
  }
  return false;
}

}  // namespace orvel::host
