// The proxies the user's settings give for an address, as WinHTTP reads
// them: a static proxy with its bypass list, or a PAC file named in the
// settings or found by WPAD (the engine follows the same settings). A PAC
// answer may name several routes and DIRECT; all are handed on in order.
#include <windows.h>
#include <winhttp.h>

#include "host/proxy.h"
#include "host/win/anwendung.h"
#include "host/win/proxy.h"
#include "host/win/text.h"

namespace orvel::host::win {
namespace {

// WinHTTP's strings are the caller's to free.
struct Frei {
  void operator()(wchar_t* p) const {
    if (p) GlobalFree(p);
  }
};
using Text = std::unique_ptr<wchar_t, Frei>;

std::string host_von(const std::wstring& url) {
  URL_COMPONENTS teile{};
  teile.dwStructSize = sizeof teile;
  teile.dwHostNameLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &teile) || !teile.lpszHostName) return {};
  return schmal(std::wstring_view(teile.lpszHostName, teile.dwHostNameLength));
}

std::vector<std::string> wege(const std::string& host, const wchar_t* proxy,
                              const wchar_t* umgehungen) {
  if (umgehungen && winhttp_umgehen(host, schmal(umgehungen))) return {""};
  return proxy ? winhttp_proxies(schmal(proxy), "https") : std::vector<std::string>{""};
}

// What a PAC file (named, or found by WPAD) says; nothing when there is
// none or it cannot be had.
std::optional<std::vector<std::string>> automatisch(const std::wstring& url,
                                                    const std::string& host, bool suchen,
                                                    const wchar_t* pac_url) {
  HINTERNET sitzung = WinHttpOpen(L"orvel-updater", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!sitzung) return std::nullopt;
  WINHTTP_AUTOPROXY_OPTIONS optionen{};
  if (pac_url) {
    optionen.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    optionen.lpszAutoConfigUrl = pac_url;
  }
  if (suchen) {
    optionen.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    optionen.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  // A PAC file behind an authenticating server: the user's own logon.
  optionen.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  std::optional<std::vector<std::string>> aus;
  if (WinHttpGetProxyForUrl(sitzung, url.c_str(), &optionen, &info)) {
    const Text proxy(info.lpszProxy), umgehungen(info.lpszProxyBypass);
    aus = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY
              ? wege(host, proxy.get(), umgehungen.get())
              : std::vector<std::string>{""};
  }
  WinHttpCloseHandle(sitzung);
  return aus;
}

}  // namespace

std::vector<std::string> system_proxies(const std::string& url) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&ie)) return {};
  const Text pac(ie.lpszAutoConfigUrl), proxy(ie.lpszProxy), umgehungen(ie.lpszProxyBypass);
  const std::wstring breite_url = breit(url);
  const std::string host = host_von(breite_url);
  std::optional<std::vector<std::string>> aus;
  if (ie.fAutoDetect || pac) aus = automatisch(breite_url, host, ie.fAutoDetect, pac.get());
  // No PAC answer: the static settings, as the engine falls back to them.
  if (!aus && proxy) aus = wege(host, proxy.get(), umgehungen.get());
  // Direct and nothing else: libcurl decides as before, by the environment.
  if (!aus || (aus->size() == 1 && aus->front().empty())) return {};
  return *aus;
}

std::vector<std::string> Anwendung::proxies(const std::string& url) const {
  return system_proxies(url);
}

}  // namespace orvel::host::win
