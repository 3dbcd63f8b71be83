/*
 * Carries the result of one update check between two processes as an exit code and a line of text.
 * The child writes it in nur_pruefen; the parent starts that child in ausgelagert_pruefen and
 * turns its end back into a Gefunden in pruefung_deuten. Writer and reader must therefore change
 * together.
 */
#include "shell/update_pruefung.h"

#include <cstdio>

#include "updater/semver.h"

namespace orvel::shell {
namespace {

// The result is a view into `text`, which has to outlive it.
std::string_view ohne_zeilenende(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

Gefunden hier_pruefen(const updater::Einstellungen& einstellungen) {
  auto u = updater::Updater::einrichten(einstellungen);
  if (!u) return std::unexpected(u.error());
  auto ergebnis = u->pruefen();
  if (!ergebnis) return std::unexpected(ergebnis.error());
  if (!*ergebnis) return std::nullopt;
  return (*ergebnis)->version;
}

int nur_pruefen(const updater::Einstellungen& einstellungen) {
  const auto gefunden = hier_pruefen(einstellungen);
  // No newer version becomes an empty line with code 0, which the reader takes as none.
  const std::string antwort = gefunden ? gefunden->value_or("") : gefunden.error();
  std::fwrite(antwort.data(), 1, antwort.size(), stdout);
  std::fputc('\n', stdout);
  // The process ends without the C library's clean-up.
  std::fflush(stdout);
  return gefunden ? 0 : 1;
}

Gefunden pruefung_deuten(const std::expected<host::Lauf, std::string>& lauf) {
  if (!lauf) return std::unexpected("the check process failed: " + lauf.error());
  const std::string_view antwort = ohne_zeilenende(lauf->ausgabe);
  // Code 1 with a text is the check's own error and is passed on unchanged. Code 1 without one
  // falls through to the next case, which can name only the number.
  if (lauf->code == 1 && !antwort.empty()) return std::unexpected(std::string(antwort));
  if (lauf->code != 0)
    return std::unexpected("the check process ended with exit code " + std::to_string(lauf->code));
  if (antwort.empty()) return std::nullopt;
  // Whatever else the process wrote is not something to offer the user.
  if (!updater::version_lesen(antwort))
    return std::unexpected("the check process answered no version: " +
                           std::string(antwort.substr(0, 80)));
  return std::string(antwort);
}

Gefunden ausgelagert_pruefen(const host::App& app) {
  return pruefung_deuten(
      app.selbst_ausfuehren({std::string(nur_pruefen_argument)}, pruefung_hoechstens));
}

}  // namespace orvel::shell
