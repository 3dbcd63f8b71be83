// What a downloaded release is, by its first bytes, and how the Windows
// installers are started.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::updater {

enum class Art {
  setup,     // NSIS setup program (.exe)
  paket,     // Windows Installer package (.msi)
  programm,  // the Linux program file itself (ELF)
};

struct Installer {
  Art art;
  std::string endung;                // ".exe", ".msi" or "" for the program file
  std::vector<std::byte> entpackt;   // the entry taken out of a zip, if any
  std::span<const std::byte> daten;  // the installer: the download itself or `entpackt`
};

// A zip yields its first .exe or .msi entry in archive order; the entry's
// name is never used as a path.
std::expected<Installer, std::string> installer_erkennen(std::span<const std::byte> daten);

// Whether `kopf`, the first bytes of a Linux release, starts a program this
// machine can run: an ELF executable, or a position-independent one (with
// a program interpreter, unlike a shared library), of the architecture
// `arch` ("x86_64", "aarch64", "x86", "arm").
std::expected<void, std::string> programm_pruefen(std::span<const std::byte> kopf,
                                                  std::string_view arch);

// Whether `kopf` starts a Debian binary package: an ar archive whose first
// member is debian-binary.
std::expected<void, std::string> deb_pruefen(std::span<const std::byte> kopf);

// Command-line arguments for the setup program (after its path) and for
// msiexec (its path first), as the installer contract wants them.
std::vector<std::string> setup_argumente(std::string_view modus,
                                         const std::vector<std::string>& shell_argumente,
                                         const std::vector<std::string>& installer_argumente);
std::vector<std::string> msi_argumente(std::string_view systemroot, std::string_view paket,
                                       std::string_view modus,
                                       const std::vector<std::string>& shell_argumente,
                                       const std::vector<std::string>& installer_argumente);

// NAME="value" as msiexec reads a property: a quote in the value doubled.
std::string msi_eigenschaft(std::string_view name, std::string_view wert);
// msiexec's command line: properties (NAME=…, the name free of blanks and
// quotes) as they stand, every other argument quoted as host::windows_argument does.
std::string msi_befehlszeile(const std::vector<std::string>& args);

}  // namespace orvel::updater
