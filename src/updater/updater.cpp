/*
 * Takes an update from the question to the server to the file in place. Updater::einrichten
 * validates the settings once; pruefen asks the endpoints and turns a newer manifest into an
 * Update, which laden_und_installieren consumes. There the download is hashed while it is written,
 * and nothing is started or put in place before its signature has passed. After that the path
 * splits: a Windows installer is started and the process ends, a Debian package goes to the
 * package tool, a Linux program file replaces the current one. In the last case the old program
 * stays under a second name, for Installation::zuruecknehmen to restore or
 * installations_reste_entfernen to delete.
 */
#include "updater/updater.h"

#include <cstdlib>

#include "host/befehlszeile.h"
#include "host/datei.h"
#include "host/starten.h"
#include "updater/installer.h"
#include "updater/manifest.h"
#include "updater/signatur.h"

#ifndef _WIN32
#include "host/paket.h"
#endif

namespace orvel::updater {
namespace {

void ersetzen(std::string& text, std::string_view alt, std::string_view neu) {
  // The search goes on behind the inserted text, so a replacement that contains alt can't make the
  // loop endless. alt must not be empty.
  for (size_t i = text.find(alt); i != std::string::npos; i = text.find(alt, i + neu.size()))
    text.replace(i, alt.size(), neu);
}

std::string kodiert(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string aus;
  for (unsigned char c : text) {
    // A "+" in a query is commonly read as a blank, which would damage build metadata: 1.2.0+5
    // goes out as 1.2.0%2B5. The unsigned loop variable keeps the test for 0x80 and the shift
    // right for bytes beyond ASCII.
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
  // Gives ["linux-x86_64-deb", "linux-x86_64"], for the error text only.
  for (size_t i = 0; i < kandidaten.size(); ++i) aus += (i ? ", \"" : "\"") + kandidaten[i] + "\"";
  return aus + "]";
}

}  // namespace

std::string endpoint_fuellen(std::string url, const Version& aktuell, std::string_view ziel,
                             std::string_view arch, const std::optional<std::string>& art) {
  const std::string version = kodiert(aktuell.text());
  const std::string bundle = art.value_or("unknown");
  // Placeholders are filled in both spellings, with the braces percent-encoded and plain, as a
  // configured URL may hold either. "/{{target}}/{{arch}}" becomes "/linux/x86_64".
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
  // The constructor is private, so no Updater is built from settings without these checks. An
  // empty endpoint list passes here and is reported by pruefen.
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
  // The download and the previous program are placed in the program's folder, so a bare file name
  // isn't enough.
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
  // Endpoints are tried in order. A failed transfer or a status outside 2xx moves on to the next,
  // while 204 settles the matter as "no update" and a 2xx answer with a bad manifest ends the
  // search with an error.
  for (const auto& endpoint : e_.endpoints) {
    const std::string url =
        endpoint_fuellen(endpoint, aktuell_, e_.ziel, e_.arch, e_.installer_art);
    auto antwort = http_get(url, "application/json", e_.http, groesstes_manifest);
    if (!antwort) {
      // Only failed transfers are remembered. If the first endpoint can't be reached and the
      // second answers 404, the caller sees the error of the first; if all answer 404, the general
      // text below.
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

  // Older releases are refused like equal ones. Build metadata takes part in the order, so 1.2.0+1
  // counts as newer than 1.2.0.
  if (vergleichen(manifest->version, aktuell_) <= 0) return std::nullopt;

  std::vector<std::string> kandidaten;
  // From specific to general: an entry for the installer kind, such as "windows-x86_64-msi", is
  // preferred to plain "windows-x86_64".
  if (e_.installer_art) kandidaten.push_back(e_.ziel + "-" + e_.arch + "-" + *e_.installer_art);
  kandidaten.push_back(e_.ziel + "-" + e_.arch);
  // An entry for every platform wins without a look at the candidates. The pointer leads into
  // manifest, which must live until the Update below has copied the strings.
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

namespace {

// What the format check needs of the release: its headers.
constexpr size_t kopf_groesse = 64 * 1024;

std::filesystem::path vorher_pfad(const std::filesystem::path& programm) {
  // /opt/app/orvel gives /opt/app/.orvel.vorher. The same folder means the same file system in the
  // ordinary case, which the hard link and the rename back depend on. The name follows from the
  // program path alone, so a later process finds it again.
  std::string name = ".";
  name += host::pfad_text(programm.filename());
  name += ".vorher";
  return programm.parent_path() / host::pfad_aus_text(name);
}

// The verified release is an installer on Windows: written to a folder of
// its own with the extension its kind asks for, started, and this process
// ends. Returns only when that failed.
std::unexpected<std::string> installer_starten(const Einstellungen& e,
                                               const std::filesystem::path& ordner,
                                               std::span<const std::byte> release) {
  // For anything but a zip the installer views release itself, which has to stay mapped until the
  // file is written.
  auto installer = installer_erkennen(release);
  if (!installer) return std::unexpected(installer.error());
  const std::filesystem::path datei = ordner / ("installer" + installer->endung);
  const std::string_view bytes(reinterpret_cast<const char*>(installer->daten.data()),
                               installer->daten.size());
  if (auto ok = host::atomar_schreiben(datei, bytes, 0700); !ok) return std::unexpected(ok.error());

  // The shell's own arguments, without the program path.
  const std::vector<std::string> shell_argumente =
      e.argumente.empty() ? e.argumente
                          : std::vector<std::string>(e.argumente.begin() + 1, e.argumente.end());
  std::string programm, zeile;
  if (installer->art == Art::setup) {
    programm = host::pfad_text(datei);
    zeile = host::windows_befehlszeile(
        setup_argumente(e.install_modus, shell_argumente, e.installer_argumente));
  } else {
    // getenv gives null for an unset variable, and a string_view must not be built from null.
    const char* systemroot = std::getenv("SYSTEMROOT");
    auto argumente = msi_argumente(systemroot ? systemroot : "", host::pfad_text(datei),
                                   e.install_modus, shell_argumente, e.installer_argumente);
    // msi_argumente puts the program first; it is copied out before the erase, so that the command
    // line holds only arguments.
    programm = argumente.front();
    argumente.erase(argumente.begin());
    zeile = msi_befehlszeile(argumente);
  }
  // The clean-up comes before the start, because after a successful start the process ends at
  // once. It has therefore already run when the start fails and this function returns.
  if (e.vor_dem_ende) e.vor_dem_ende();
  auto gestartet = host::ausfuehren(programm, zeile);
  // prozess_beenden must not return: the next line reads the error, which gestartet holds only on
  // failure.
  if (gestartet) host::prozess_beenden(0);
  return std::unexpected(gestartet.error());
}

}  // namespace

std::expected<Installation, std::string> Updater::laden_und_installieren(
    const Update& update, const Stueck& stueck, const std::function<void()>& fertig) const {
  // A Windows installer needs no write access to the program's folder: it
  // lands in a fresh folder of this user's own.
  std::filesystem::path ablage_ziel = e_.programm;
  std::filesystem::path installer_ordner;
  // A package needs both the Linux target and the "deb" kind; every other Linux setting replaces
  // the program file directly.
  const bool paket = e_.ziel == "linux" && e_.installer_art == "deb";
  if (e_.ziel == "windows" || paket) {
    auto ordner = host::privater_temp_ordner(host::pfad_text(e_.programm.stem()) + "-update");
    if (!ordner) {
      // fertig is called exactly once on each way out, if set: here, after a failed creation of
      // the file, or right after the transfer, whether that succeeded or not. A new early return
      // before the transfer has to call it too.
      if (fertig) fertig();
      return std::unexpected(std::string("failed to create temporary directory"));
    }
    installer_ordner = *ordner;
    // The package tool takes a file for a package only by its ending.
    ablage_ziel = installer_ordner / (paket ? "update.deb" : "download");
  }
  auto neu = host::Neudatei::anlegen(ablage_ziel, 0700);
  if (!neu) {
    if (fertig) fertig();
    return std::unexpected(neu.error());
  }
  Blake2b hash;
  std::string kopf;
  // Inside the lambda, stueck is the chunk of the body and hides the progress callback of the same
  // name.
  const Ablage ablage = [&](std::string_view stueck) -> std::expected<void, std::string> {
    hash.dazu(stueck);
    // Keeps no more than the first 64 KiB for the format checks: with 60000 bytes held and a chunk
    // of 16384, only 5536 are added.
    if (kopf.size() < kopf_groesse) kopf.append(stueck.substr(0, kopf_groesse - kopf.size()));
    return neu->schreiben(stueck);
  };
  auto antwort = http_laden(update.url, "application/octet-stream", e_.http, e_.release_grenze,
                            ablage, stueck);
  if (fertig) fertig();
  if (!antwort) return std::unexpected(antwort.error());
  // An answer outside 2xx is no error to http_laden; it delivers no body to ablage, so the file
  // must not be treated as a release.
  if (antwort->status < 200 || antwort->status > 299)
    return std::unexpected("Download request failed with status: `" + status_text(antwort->status) +
                           "`");

  // The bytes verified are the bytes installed: the file is ours alone from
  // its exclusive creation to its rename, and both read it through its own
  // handle.
  const GehashteDatei datei{hash.fertig(), [&] { return neu->abbilden(); }};
  // The gate for everything below: steps that start, install or rename the file must stay behind
  // it. The announced version goes in as well, so a signature whose trusted comment names another
  // version is refused. The whole file is mapped only if the signature is of the legacy form.
  if (auto ok = signatur_pruefen(e_.pubkey, update.signatur, datei, update.version); !ok)
    return std::unexpected(ok.error());
  if (e_.ziel == "windows") {
    auto release = neu->abbilden();
    if (!release) return std::unexpected(release.error());
    return installer_starten(e_, installer_ordner, *release);
  }
#ifndef _WIN32
  // A packaged copy: the system's package tool puts the new version in
  // place of the program file, which the caller then restarts.
  if (paket) {
    if (auto ok = deb_pruefen(std::as_bytes(std::span(kopf))); !ok)
      return std::unexpected(ok.error());
    // Gives the file its final name ending in .deb, the path that the package tool gets next.
    if (auto ok = neu->ersetzen(); !ok) return std::unexpected(ok.error());
    auto installiert = host::paket_installieren(ablage_ziel);
    std::error_code ec;
    // The folder goes whether the installation worked or not; a failure to remove it is ignored
    // and doesn't hide the result.
    std::filesystem::remove_all(installer_ordner, ec);
    if (!installiert)
      return std::unexpected("Das Paket ließ sich nicht installieren: " + installiert.error());
    // No previous program was kept, so zuruecknehmen on this result answers with an error.
    return Installation{e_.programm, {}};
  }
#endif

  // The Linux backend can put only a program file in place, and only one
  // that this machine can run.
  if (auto ok = programm_pruefen(std::as_bytes(std::span(kopf)), e_.arch); !ok)
    return std::unexpected(ok.error());

  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::perms bisher = fs::status(e_.programm, ec).permissions();
  // The new file takes over the permissions of the current program, or 0755 if those couldn't be
  // read. ec is evaluated for that choice before the call overwrites it.
  fs::permissions(neu->pfad(), ec ? fs::perms(0755) : bisher, ec);
  if (ec) return std::unexpected(host::systemfehler(ec));

  Installation installation{e_.programm, vorher_pfad(e_.programm)};
  // A name left from an earlier update would make the hard link fail, so it is removed first; that
  // there is none is no error.
  fs::remove(installation.vorher, ec);
  // A link instead of a rename leaves the program reachable under its own name up to the
  // replacement. If it fails, the update goes on without a way back, and the empty path says so.
  fs::create_hard_link(e_.programm, installation.vorher, ec);
  if (ec) installation.vorher.clear();
  if (auto ok = neu->ersetzen(); !ok) {
    // The program wasn't replaced, so the second name is of no use any more.
    if (!installation.vorher.empty()) fs::remove(installation.vorher, ec);
    return std::unexpected(ok.error());
  }
  return installation;
}

std::expected<void, std::string> Installation::zuruecknehmen() const {
  if (vorher.empty()) return std::unexpected(std::string("the previous program was not kept"));
  std::error_code ec;
  // The rename uses up the kept file: a second call finds nothing under that name and returns the
  // system's error.
  std::filesystem::rename(vorher, programm, ec);
  if (ec) return std::unexpected(host::systemfehler(ec));
  return {};
}

void installations_reste_entfernen(const std::filesystem::path& programm) {
  host::reste_entfernen(programm);
  std::error_code ec;
  // After this, zuruecknehmen has nothing to put back, so the call belongs after the new program
  // has proved to run. A missing file is the ordinary case, and errors are ignored.
  std::filesystem::remove(vorher_pfad(programm), ec);
}

}  // namespace orvel::updater
