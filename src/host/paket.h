// A Debian package handed to the system's package tool. Linux only: the
// copies that a package put in place update through it.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace orvel::host {

// The command that installs `deb` with apt-get: as it stands for root, else
// through pkexec, the system's admin prompt.
std::vector<std::string> paket_befehl(const std::filesystem::path& deb, bool als_root);

// What the tool said when it failed: its last "E:" line, else its last line,
// else its exit code. pkexec's own codes for a refused prompt get words.
std::string paket_fehler(int code, const std::string& ausgabe, bool als_root);

// Installs `deb` and waits for the tool; the error text when it failed or
// the prompt was refused.
std::expected<void, std::string> paket_installieren(const std::filesystem::path& deb);

}  // namespace orvel::host
