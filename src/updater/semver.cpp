/*
 * Version text is cut at the first plus sign and then at the first hyphen, each piece is checked
 * character by character, and the result is a Version or the text of the first fault met. The
 * order over two parsed versions relies on those checks: numeric identifiers without leading zeros
 * can be compared by length and digits instead of by value. Nothing here keeps state between
 * calls.
 */
#include "updater/semver.h"

#include <charconv>

namespace orvel::updater {
namespace {

bool ziffer(char c) { return c >= '0' && c <= '9'; }
bool kennzeichen(char c) {
  return ziffer(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
// Empty text counts as not numeric, although the loop finds no offending character in it.
bool nur_ziffern(std::string_view s) {
  for (char c : s)
    if (!ziffer(c)) return false;
  return !s.empty();
}

std::expected<unsigned long long, std::string> zahl(std::string_view teil, std::string_view name) {
  if (teil.empty()) return std::unexpected("empty " + std::string(name) + " version number");
  if (!nur_ziffern(teil))
    return std::unexpected("unexpected character in " + std::string(name) + " version number");
  // "0" passes and "01" is refused, so each number has a single spelling.
  if (teil.size() > 1 && teil[0] == '0')
    return std::unexpected("invalid leading zero in " + std::string(name) + " version number");
  unsigned long long wert = 0;
  const auto [p, fehler] = std::from_chars(teil.data(), teil.data() + teil.size(), wert);
  // The digits were checked above, so what can still fail is the range: 18446744073709551615 is
  // read, 18446744073709551616 is not.
  if (fehler != std::errc() || p != teil.data() + teil.size())
    return std::unexpected("value of " + std::string(name) + " version number exceeds u64::MAX");
  return wert;
}

std::expected<std::vector<std::string>, std::string> kennungen(std::string_view text,
                                                               bool ist_vor) {
  std::vector<std::string> teile;
  const std::string name = ist_vor ? "pre-release identifier" : "build metadata";
  size_t anfang = 0;
  for (;;) {
    const size_t punkt = text.find('.', anfang);
    // For the last segment punkt is npos, and substr clamps the huge count to the end of the text.
    // In "rc." the final segment is empty and gives an error, as does an empty text.
    const std::string_view teil = text.substr(anfang, punkt - anfang);
    if (teil.empty()) return std::unexpected("empty identifier segment in " + name);
    for (char c : teil)
      if (!kennzeichen(c)) return std::unexpected("unexpected character in " + name);
    // Build metadata may keep leading zeros: "+001" is read while "-001" is refused. "-0a" passes
    // because it is not purely numeric.
    if (ist_vor && teil.size() > 1 && teil[0] == '0' && nur_ziffern(teil))
      return std::unexpected("invalid leading zero in pre-release identifier");
    teile.emplace_back(teil);
    if (punkt == std::string_view::npos) break;
    anfang = punkt + 1;
  }
  return teile;
}

// Numeric identifiers are compared as text, so their size has no limit: "9" is below "10" because
// it is shorter. A numeric identifier orders below one with letters or hyphens.
std::strong_ordering kennung_vergleichen(const std::string& a, const std::string& b) {
  const bool za = nur_ziffern(a), zb = nur_ziffern(b);
  if (za && zb) {
    if (a.size() != b.size()) return a.size() <=> b.size();  // no leading zeros
    return a <=> b;
  }
  if (za) return std::strong_ordering::less;
  if (zb) return std::strong_ordering::greater;
  return a <=> b;
}

}  // namespace

std::string Version::text() const {
  std::string t = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (size_t i = 0; i < vor.size(); ++i) t += (i == 0 ? "-" : ".") + vor[i];
  if (!bau.empty()) t += "+" + bau;
  return t;
}

// The result is a view into the caller's text, which must outlive it.
std::string_view ohne_v(std::string_view text) {
  while (text.starts_with('v')) text.remove_prefix(1);
  return text;
}

std::expected<Version, std::string> version_lesen(std::string_view text) {
  if (text.empty()) return std::unexpected("empty string, expected a semver version");
  Version v;
  std::string_view kern = text;
  // The plus sign must be looked for first, since build metadata may itself contain hyphens:
  // "1.0.0+a-b" has no pre-release.
  if (const size_t plus = kern.find('+'); plus != std::string_view::npos) {
    auto bau = kennungen(kern.substr(plus + 1), false);
    if (!bau) return std::unexpected(bau.error());
    v.bau = std::string(kern.substr(plus + 1));
    kern = kern.substr(0, plus);
  }
  if (const size_t strich = kern.find('-'); strich != std::string_view::npos) {
    auto vor = kennungen(kern.substr(strich + 1), true);
    if (!vor) return std::unexpected(vor.error());
    v.vor = std::move(*vor);
    kern = kern.substr(0, strich);
  }
  const size_t p1 = kern.find('.');
  const size_t p2 = p1 == std::string_view::npos ? p1 : kern.find('.', p1 + 1);
  if (p1 == std::string_view::npos || p2 == std::string_view::npos)
    return std::unexpected("unexpected end of input while parsing version number");
  auto major = zahl(kern.substr(0, p1), "major");
  if (!major) return std::unexpected(major.error());
  auto minor = zahl(kern.substr(p1 + 1, p2 - p1 - 1), "minor");
  if (!minor) return std::unexpected(minor.error());
  auto patch = zahl(kern.substr(p2 + 1), "patch");
  if (!patch) return std::unexpected(patch.error());
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::strong_ordering vergleichen(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A version without pre-release is the higher one: 1.0.0-rc.1 orders below 1.0.0.
  if (a.vor.empty() != b.vor.empty())
    return a.vor.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  for (size_t i = 0; i < a.vor.size() && i < b.vor.size(); ++i)
    if (auto c = kennung_vergleichen(a.vor[i], b.vor[i]); c != 0) return c;
  // The shared identifiers are equal here, so the longer list wins: 1.0.0-alpha is below
  // 1.0.0-alpha.1.
  if (auto c = a.vor.size() <=> b.vor.size(); c != 0) return c;
  if (a.bau.empty() != b.bau.empty())
    return a.bau.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.bau <=> b.bau;
}

}  // namespace orvel::updater
