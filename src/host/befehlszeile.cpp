/*
 * Quotes arguments one by one and joins them with single blanks; an empty argument becomes "" and
 * so keeps its place.
 */
#include "host/befehlszeile.h"

namespace orvel::host {

std::string windows_argument(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(arg);
  std::string aus = "\"";
  size_t schraegstriche = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++schraegstriche;
      continue;
    }
    // A backslash run is literal unless a quote follows, so n become 2n+1 here: one before a quote
    // turns into three.
    if (c == '"')
      aus.append(schraegstriche * 2 + 1, '\\');
    else
      aus.append(schraegstriche, '\\');
    schraegstriche = 0;
    aus += c;
  }
  aus.append(schraegstriche * 2, '\\');
  return aus + "\"";
}

std::string windows_befehlszeile(const std::vector<std::string>& args) {
  std::string aus;
  for (const auto& a : args) {
    if (!aus.empty()) aus += ' ';
    aus += windows_argument(a);
  }
  return aus;
}

}  // namespace orvel::host
