/*
 * Walks UTF-8 with ICU's macros, which use signed 32-bit offsets and report a malformed sequence
 * as a negative code point. Validation, repair and trimming all rest on that sign, while
 * lower-casing goes through a UTF-16 string.
 */
#include "regeln/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace orvel::regeln::unicode {
namespace {

const uint8_t* bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

int32_t laenge(std::string_view text) { return static_cast<int32_t>(text.size()); }

}  // namespace

bool ist_utf8(std::string_view text) {
  const int32_t n = laenge(text);
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    // Moves i past the character or the malformed sequence, so the loop advances either way.
    U8_NEXT(bytes(text), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

std::string als_utf8(std::string_view text) {
  std::string aus;
  aus.reserve(text.size());
  const int32_t n = laenge(text);
  for (int32_t i = 0; i < n;) {
    const int32_t anfang = i;
    UChar32 c;
    U8_NEXT(bytes(text), i, n, c);
    // Valid characters are copied byte for byte. "a\xFFb" grows from three bytes to five.
    if (c < 0)
      aus += "\xEF\xBF\xBD";
    else
      aus.append(text.substr(static_cast<size_t>(anfang), static_cast<size_t>(i - anfang)));
  }
  return aus;
}

// The result points into the memory behind `text` and must not outlive it.
std::string_view ohne_rand(std::string_view text) {
  const int32_t n = laenge(text);
  int32_t anfang = 0;
  while (anfang < n) {
    int32_t i = anfang;
    UChar32 c;
    U8_NEXT(bytes(text), i, n, c);
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    anfang = i;
  }
  int32_t ende = n;
  // Stopping at anfang makes text of nothing but white space an empty view.
  while (ende > anfang) {
    int32_t i = ende;
    UChar32 c;
    U8_PREV(bytes(text), anfang, i, c);
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    ende = i;
  }
  return text.substr(static_cast<size_t>(anfang), static_cast<size_t>(ende - anfang));
}

std::string klein(std::string_view text) {
  // The root locale: a Turkish or Lithuanian user locale must not change what
  // an address means.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), laenge(text)));
  u.toLower(icu::Locale::getRoot());
  std::string aus;
  u.toUTF8String(aus);
  return aus;
}

}  // namespace orvel::regeln::unicode
