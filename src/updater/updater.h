// The update component: asks the release server for a newer release,
// downloads it, verifies its signature and puts it in place.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "updater/http.h"
#include "updater/semver.h"

namespace orvel::updater {

// Far more than any manifest needs.
inline constexpr std::uint64_t groesstes_manifest = 1024 * 1024;
// Far more than any release of this program could be.
inline constexpr std::uint64_t groesste_release = 512 * 1024 * 1024;

struct Einstellungen {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string install_modus = "passive";
  std::vector<std::string> installer_argumente;
  std::string aktuelle_version;
  std::string ziel = "linux";
  std::string arch = "x86_64";
  std::optional<std::string> installer_art;  // "nsis", "msi", "deb", or none
  std::vector<std::string> argumente;        // the shell's own, program path first
  std::filesystem::path programm;            // the running program file
  HttpOptionen http;
  // The host's clean-up before the process ends for an installer.
  std::function<void()> vor_dem_ende;
  std::uint64_t release_grenze = groesste_release;
};

struct Update {
  std::string version;  // canonical, without leading "v"
  std::string aktuelle_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signatur;
};

inline constexpr std::string_view user_agent = "orvel-updater/1.0";

// A release put in place of the program file. The previous program file is
// kept beside it until the new one runs.
struct Installation {
  std::filesystem::path programm;
  std::filesystem::path vorher;  // empty when it could not be kept

  // Puts the previous program file back, after the new one failed to start.
  std::expected<void, std::string> zuruecknehmen() const;
};

class Updater {
 public:
  static std::expected<Updater, std::string> einrichten(Einstellungen einstellungen);

  // No update, an update, or the error text.
  std::expected<std::optional<Update>, std::string> pruefen() const;

  // Downloads, verifies and installs. The release streams into a fresh file
  // beside the program, hashed on the way. On Linux, once verified and found
  // to be a program for this machine, it replaces the running one and the
  // caller restarts. On Windows it is an installer: started, and this process
  // ends with exit code 0; the call returns only with the error.
  std::expected<Installation, std::string> laden_und_installieren(
      const Update& update, const Stueck& stueck, const std::function<void()>& fertig) const;

 private:
  explicit Updater(Einstellungen e, Version v) : e_(std::move(e)), aktuell_(std::move(v)) {}
  Einstellungen e_;
  Version aktuell_;
};

// The endpoint with its placeholders filled in.
std::string endpoint_fuellen(std::string url, const Version& aktuell, std::string_view ziel,
                             std::string_view arch, const std::optional<std::string>& art);

// Clears what an installation left beside the program file: the previous
// program after a restart, a download whose process was killed.
void installations_reste_entfernen(const std::filesystem::path& programm);

}  // namespace orvel::updater
