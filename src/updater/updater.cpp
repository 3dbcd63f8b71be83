#include "updater.h"

#include <cerrno>
#include <cstring>

#include "datei.h"
#include "installer.h"
#include "manifest.h"
#include "signatur.h"

namespace orvel::updater {
namespace {

void ersetzen(std::string& text, std::string_view alt, std::string_view neu) {
  for (size_t i = text.find(alt); i != std::string::npos; i = text.find(alt, i + neu.size()))
    text.replace(i, alt.size(), neu);
}

std::string kodiert(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string aus;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '+' || c >= 0x80) {
      aus += '%';
      aus += hex[c >> 4];
      aus += hex[c & 15];
    } else {
      aus += static_cast<char>(c);
    }
  }
  return aus;
}

std::string kandidaten_liste(const std::vector<std::string>& kandidaten) {
  std::string aus = "[";
  for (size_t i = 0; i < kandidaten.size(); ++i) aus += (i ? ", \"" : "\"") + kandidaten[i] + "\"";
  return aus + "]";
}

}  // namespace

std::string endpoint_fuellen(std::string url, const Version& aktuell, std::string_view ziel,
                             std::string_view arch, const std::optional<std::string>& art) {
  const std::string version = kodiert(aktuell.text());
  const std::string bundle = art.value_or("unknown");
  ersetzen(url, "%7B%7Bcurrent_version%7D%7D", version);
  ersetzen(url, "%7B%7Btarget%7D%7D", ziel);
  ersetzen(url, "%7B%7Barch%7D%7D", arch);
  ersetzen(url, "%7B%7Bbundle_type%7D%7D", bundle);
  ersetzen(url, "{{current_version}}", version);
  ersetzen(url, "{{target}}", ziel);
  ersetzen(url, "{{arch}}", arch);
  ersetzen(url, "{{bundle_type}}", bundle);
  return url;
}

std::expected<Updater, std::string> Updater::einrichten(Einstellungen e) {
  for (const auto& endpoint : e.endpoints)
    if (!endpoint.starts_with("https://"))
      return std::unexpected(
          "The configured updater endpoint must use a secure protocol like `https`.");
  if (e.arch != "x86" && e.arch != "x86_64" && e.arch != "arm" && e.arch != "aarch64")
    return std::unexpected(
        "Unsupported application architecture, expected one of `x86`, `x86_64`, `arm` or "
        "`aarch64`.");
  if (e.ziel != "linux" && e.ziel != "darwin" && e.ziel != "windows")
    return std::unexpected("Unsupported OS, expected one of `linux`, `darwin` or `windows`.");
  if (e.programm.empty() || !e.programm.has_parent_path())
    return std::unexpected("Failed to determine updater package extract path.");
  auto aktuell = version_lesen(e.aktuelle_version);
  if (!aktuell) return std::unexpected(aktuell.error());
  if (e.http.user_agent.empty()) e.http.user_agent = user_agent;
  return Updater(std::move(e), std::move(*aktuell));
}

std::expected<std::optional<Update>, std::string> Updater::pruefen() const {
  if (e_.endpoints.empty()) return std::unexpected("Updater does not have any endpoints set.");
  std::optional<Manifest> manifest;
  std::optional<std::string> letzter_fehler;
  for (const auto& endpoint : e_.endpoints) {
    const std::string url =
        endpoint_fuellen(endpoint, aktuell_, e_.ziel, e_.arch, e_.installer_art);
    auto antwort = http_get(url, "application/json", e_.http);
    if (!antwort) {
      letzter_fehler = antwort.error();
      continue;
    }
    if (antwort->status == 204) return std::nullopt;
    if (antwort->status < 200 || antwort->status > 299) continue;
    auto gelesen = manifest_lesen(antwort->koerper);
    if (!gelesen) return std::unexpected(gelesen.error());
    manifest = std::move(*gelesen);
    break;
  }
  if (!manifest)
    return std::unexpected(
        letzter_fehler.value_or("Could not fetch a valid release JSON from the remote"));

  if (vergleichen(manifest->version, aktuell_) <= 0) return std::nullopt;

  std::vector<std::string> kandidaten;
  if (e_.installer_art) kandidaten.push_back(e_.ziel + "-" + e_.arch + "-" + *e_.installer_art);
  kandidaten.push_back(e_.ziel + "-" + e_.arch);
  const Eintrag* eintrag = manifest->fuer_alle ? &*manifest->fuer_alle : nullptr;
  for (const auto& k : kandidaten) {
    if (eintrag) break;
    if (auto it = manifest->platforms.find(k); it != manifest->platforms.end())
      eintrag = &it->second;
  }
  if (!eintrag)
    return std::unexpected("None of the fallback platforms `" + kandidaten_liste(kandidaten) +
                           "` were found in the response `platforms` object");
  return Update{manifest->version_text, e_.aktuelle_version, manifest->notes,
                manifest->pub_date,     eintrag->url,        eintrag->signatur};
}

std::expected<std::string, std::string> Updater::laden_und_pruefen(const Update& update,
                                                                   const Stueck& stueck) const {
  auto antwort = http_get(update.url, "application/octet-stream", e_.http, stueck);
  if (!antwort) return std::unexpected(antwort.error());
  if (antwort->status < 200 || antwort->status > 299)
    return std::unexpected("Download request failed with status: `" + status_text(antwort->status) +
                           "`");
  std::string daten = std::move(antwort->koerper);
  if (auto ok = signatur_pruefen(e_.pubkey, update.signatur, std::as_bytes(std::span(daten)),
                                 update.version);
      !ok)
    return std::unexpected(ok.error());
  return daten;
}

std::expected<void, std::string> Updater::laden_und_installieren(
    const Update& update, const Stueck& stueck, const std::function<void()>& fertig) const {
  auto daten = laden_und_pruefen(update, stueck);
  if (fertig) fertig();
  if (!daten) return std::unexpected(daten.error());
  // The bytes verified are the bytes installed: nothing is read back from
  // a path another process could swap.
  auto installer = installer_erkennen(std::as_bytes(std::span(*daten)));
  if (!installer) return std::unexpected(installer.error());
  // This backend can put only a program file in place; a Windows installer
  // is a release for another platform.
  if (installer->art != Art::programm) return std::unexpected("invalid updater binary format");
  return programm_ersetzen(e_.programm, installer->daten);
}

std::expected<void, std::string> programm_ersetzen(const std::filesystem::path& programm,
                                                   std::span<const std::byte> daten) {
  return host::atomar_schreiben(
      programm, std::string_view(reinterpret_cast<const char*>(daten.data()), daten.size()), 0755);
}

}  // namespace orvel::updater
