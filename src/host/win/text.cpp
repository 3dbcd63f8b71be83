/*
 * Each conversion calls its Win32 function twice, first without a buffer to learn the length, then
 * to fill a string of exactly that size.
 */
#include "host/win/text.h"

#include <windows.h>

namespace orvel::host::win {

std::wstring breit(std::string_view utf8) {
  // The converter treats a length of 0 as an error.
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // With an explicit input length no terminating NUL is counted: "ü", two bytes, gives n = 1.
  std::wstring aus(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), aus.data(), n);
  return aus;
}

std::string schmal(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string aus(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), aus.data(), n,
                      nullptr, nullptr);
  return aus;
}

}  // namespace orvel::host::win
