// The update component: asks the release server for a newer release,
// downloads it, verifies its signature and puts it in place.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "http.h"
#include "semver.h"

namespace orvel::updater {

struct Einstellungen {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string install_modus = "passive";
  std::vector<std::string> installer_argumente;
  std::string aktuelle_version;
  std::string ziel = "linux";
  std::string arch = "x86_64";
  std::optional<std::string> installer_art;  // "nsis", "msi", or none
  std::vector<std::string> argumente;        // the shell's own, program path first
  std::filesystem::path programm;            // the running program file
  HttpOptionen http;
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

class Updater {
 public:
  static std::expected<Updater, std::string> einrichten(Einstellungen einstellungen);

  // No update, an update, or the error text.
  std::expected<std::optional<Update>, std::string> pruefen() const;

  // Downloads, verifies and installs. On Linux the verified program file
  // replaces the running one; the caller restarts.
  std::expected<void, std::string> laden_und_installieren(
      const Update& update, const Stueck& stueck, const std::function<void()>& fertig) const;

  // Only the download and verification: the verified bytes.
  std::expected<std::string, std::string> laden_und_pruefen(const Update& update,
                                                            const Stueck& stueck) const;

 private:
  explicit Updater(Einstellungen e, Version v) : e_(std::move(e)), aktuell_(std::move(v)) {}
  Einstellungen e_;
  Version aktuell_;
};

// The endpoint with its placeholders filled in.
std::string endpoint_fuellen(std::string url, const Version& aktuell, std::string_view ziel,
                             std::string_view arch, const std::optional<std::string>& art);

// Writes the verified program file beside `programm` under a fresh name and
// renames it over `programm`. The error is the system's text.
std::expected<void, std::string> programm_ersetzen(const std::filesystem::path& programm,
                                                   std::span<const std::byte> daten);

}  // namespace orvel::updater
