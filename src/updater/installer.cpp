/*
 * Classifies a downloaded release by its leading bytes and builds the command lines that start a
 * Windows installer. installer_erkennen answers with a view of the caller's bytes, or goes through
 * aus_zip, whose result owns the unpacked entry it views. For msiexec, msi_argumente puts the
 * program first and writes its last property through msi_eigenschaft; msi_befehlszeile then joins
 * the rest without quoting properties a second time. The two Linux checks, programm_pruefen and
 * deb_pruefen, need only the head of the file.
 */
#include "updater/installer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/befehlszeile.h"
#include "updater/bibliotheken.h"

namespace orvel::updater {
namespace {

// Little-endian fields of an ELF header.
std::uint64_t zahl(std::span<const std::byte> d, size_t an, size_t breite) {
  // Runs from the highest byte down: the bytes 3E 00 read with breite 2 give 0x003E, 62. There is
  // no bounds check, so the caller must make sure that an + breite lies within d.
  std::uint64_t wert = 0;
  for (size_t i = breite; i-- > 0;) wert = (wert << 8) | std::to_integer<std::uint64_t>(d[an + i]);
  return wert;
}

bool beginnt(std::span<const std::byte> d, std::initializer_list<unsigned> bytes) {
  // Input shorter than the pattern is no match, which keeps the loop below from reading past the
  // end.
  if (d.size() < bytes.size()) return false;
  size_t i = 0;
  for (unsigned b : bytes)
    if (std::to_integer<unsigned>(d[i++]) != b) return false;
  return true;
}

std::string klein(std::string_view s) {
  std::string aus(s);
  // std::tolower is undefined for negative values other than EOF, hence the detour through
  // unsigned char for bytes from 0x80 up.
  for (char& c : aus) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return aus;
}

std::expected<Installer, std::string> aus_zip(std::span<const std::byte> daten) {
  const auto geladen = updater::zip();
  if (!geladen) return std::unexpected("failed to load the zip reader: " + geladen.error());
  const Zip& z = **geladen;
  zip_error_t fehler;
  z.error_init(&fehler);
  // The 0 tells libzip not to free the buffer: the bytes stay the caller's and must outlive the
  // archive.
  zip_source_t* quelle = z.source_buffer_create(daten.data(), daten.size(), 0, &fehler);
  if (!quelle) {
    std::string text = z.error_strerror(&fehler);
    z.error_fini(&fehler);
    return std::unexpected(text);
  }
  zip_t* archiv = z.open_from_source(quelle, ZIP_RDONLY, &fehler);
  if (!archiv) {
    std::string text = z.error_strerror(&fehler);
    // Only a successful open hands the source over to the archive. After a failed one it is still
    // ours to free; on the good path, freeing it here as well would be a double free.
    z.source_free(quelle);
    z.error_fini(&fehler);
    return std::unexpected(text);
  }
  z.error_fini(&fehler);
  // Discards the archive on every return below. The entry's handle is declared later, inside the
  // loop, so it is closed before the archive it belongs to.
  std::unique_ptr<zip_t, decltype(z.discard)> schliessen(archiv, z.discard);

  const zip_int64_t anzahl = z.get_num_entries(archiv, 0);
  for (zip_int64_t i = 0; i < anzahl; ++i) {
    zip_stat_t info;
    if (z.stat_index(archiv, static_cast<zip_uint64_t>(i), 0, &info) != 0 || !info.name) continue;
    // Lower-cased for the comparison only, so "Setup.EXE" counts as a setup program.
    const std::string name = klein(info.name);
    Art art;
    if (name.ends_with(".exe"))
      art = Art::setup;
    else if (name.ends_with(".msi"))
      art = Art::paket;
    else
      continue;
    std::unique_ptr<zip_file_t, decltype(z.fclose)> datei(
        z.fopen_index(archiv, static_cast<zip_uint64_t>(i), 0), z.fclose);
    // The first matching entry decides: if it can't be opened, the search ends with an error and
    // doesn't go on to a later one.
    if (!datei) return std::unexpected(z.strerror(archiv));
    Installer installer{
        art, art == Art::setup ? ".exe" : ".msi", std::vector<std::byte>(info.size), {}};
    zip_uint64_t gelesen = 0;
    // zip_fread may give fewer bytes than asked for, so the loop continues at the offset reached.
    // An end before the announced size counts as a failure like a read error, and no half-filled
    // buffer is returned.
    while (gelesen < info.size) {
      const zip_int64_t n =
          z.fread(datei.get(), installer.entpackt.data() + gelesen, info.size - gelesen);
      if (n <= 0) return std::unexpected(z.file_strerror(datei.get()));
      gelesen += static_cast<zip_uint64_t>(n);
    }
    // A vector keeps its buffer when moved, so the view stays valid.
    installer.daten = installer.entpackt;
    return installer;
  }
  return std::unexpected("binary for the current target not found in the archive");
}

}  // namespace

std::expected<Installer, std::string> installer_erkennen(std::span<const std::byte> d) {
  // The result only views d, so the caller has to keep the download alive as long as the Installer
  // is in use.
  const auto direkt = [&](Art art, std::string endung) {
    return Installer{art, std::move(endung), {}, d};
  };
  if (beginnt(d, {'M', 'Z'})) return direkt(Art::setup, ".exe");
  if (beginnt(d, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}))
    return direkt(Art::paket, ".msi");
  if (beginnt(d, {0x7F, 'E', 'L', 'F'})) return direkt(Art::programm, "");
  // An archive without entries starts with 'P', 'K', 5, 6; it too goes to aus_zip and fails there
  // for want of an installer, not as an unknown format.
  if (beginnt(d, {'P', 'K', 3, 4}) || beginnt(d, {'P', 'K', 5, 6}) ||
      beginnt(d, {'P', 'K', 7, 8}) || beginnt(d, {'P', 'K', '0', '0', 'P', 'K', 3, 4}))
    return aus_zip(d);
  return std::unexpected("invalid updater binary format");
}

std::vector<std::string> setup_argumente(std::string_view modus,
                                         const std::vector<std::string>& shell_argumente,
                                         const std::vector<std::string>& installer_argumente) {
  // With "quiet" the result is /S /UPDATE /R /ARGS, then the shell's arguments, then the
  // installer's; with "basicUi" it starts /UPDATE /ARGS. The switches must stay ahead of /ARGS,
  // since what follows it is the argument list.
  std::vector<std::string> args;
  if (modus == "quiet") args.push_back("/S");
  if (modus == "passive") args.push_back("/P");
  args.push_back("/UPDATE");
  if (modus != "basicUi") args.push_back("/R");
  args.push_back("/ARGS");
  args.insert(args.end(), shell_argumente.begin(), shell_argumente.end());
  args.insert(args.end(), installer_argumente.begin(), installer_argumente.end());
  return args;
}

std::vector<std::string> msi_argumente(std::string_view systemroot, std::string_view paket,
                                       std::string_view modus,
                                       const std::vector<std::string>& shell_argumente,
                                       const std::vector<std::string>& installer_argumente) {
  std::vector<std::string> args;
  args.push_back(systemroot.empty() ? "msiexec.exe"
                                    : std::string(systemroot) + "\\System32\\msiexec.exe");
  args.insert(args.end(), {"/i", std::string(paket)});
  // Any mode other than "basicUi" and "quiet" is treated as passive.
  args.push_back(modus == "basicUi" ? "/qb+" : modus == "quiet" ? "/quiet" : "/passive");
  args.push_back("/promptrestart");
  args.insert(args.end(), installer_argumente.begin(), installer_argumente.end());
  args.push_back("AUTOLAUNCHAPP=True");
  // Two layers of quoting: the shell's arguments first become one Windows command line, then that
  // whole text becomes the value of a property, with its quotes doubled.
  args.push_back(msi_eigenschaft("LAUNCHAPPARGS", host::windows_befehlszeile(shell_argumente)));
  return args;
}

std::string msi_eigenschaft(std::string_view name, std::string_view wert) {
  // The value say "hi" under the name X becomes X="say ""hi""".
  std::string aus = std::string(name) + "=\"";
  for (char c : wert) {
    if (c == '"') aus += '"';
    aus += c;
  }
  return aus + "\"";
}

std::string msi_befehlszeile(const std::vector<std::string>& args) {
  std::string aus;
  for (const auto& a : args) {
    if (!aus.empty()) aus += ' ';
    // A property stands as msi_eigenschaft wrote it; msiexec reads its own
    // quoting there, not the C runtime's.
    const size_t gleich = a.find('=');
    // In LAUNCHAPPARGS="a b" the "=" is at 13 and the first quote at 14, so it passes untouched.
    // AUTOLAUNCHAPP=True has no blank or quote; npos is larger than any position, so it passes
    // too. In C:\my dir\a=b.msi a blank comes before the "=", which makes it an ordinary argument
    // to be quoted.
    const bool eigenschaft = gleich != std::string::npos && gleich > 0 && !a.starts_with('/') &&
                             a.find_first_of(" \t\"") > gleich;
    aus += eigenschaft ? a : host::windows_argument(a);
  }
  return aus;
}

std::expected<void, std::string> programm_pruefen(std::span<const std::byte> kopf,
                                                  std::string_view arch) {
  static constexpr unsigned char magie[] = {0x7F, 'E', 'L', 'F'};
  // 64 bytes are a whole 64-bit ELF header. The fixed fields read below end at byte 58 at the
  // latest, so zahl stays in range for both classes.
  if (kopf.size() < 64 || std::memcmp(kopf.data(), magie, 4) != 0)
    return std::unexpected(std::string("invalid updater binary format"));
  const bool breit = arch == "x86_64" || arch == "aarch64";
  // The e_machine numbers of the ELF standard. Updater::einrichten lets only these four
  // architecture names through.
  const std::uint64_t maschine = arch == "x86_64"    ? 62
                                 : arch == "aarch64" ? 183
                                 : arch == "x86"     ? 3
                                 : arch == "arm"     ? 40
                                                     : 0;
  const auto klasse = std::to_integer<int>(kopf[4]), ordnung = std::to_integer<int>(kopf[5]);
  const std::string falsch =
      "invalid updater binary format: not a program for linux-" + std::string(arch);
  // Byte 4 is 1 for 32-bit and 2 for 64-bit files, byte 5 is 1 for little-endian. The byte order
  // is tested before the first call of zahl, which can read no other.
  if (klasse != (breit ? 2 : 1) || ordnung != 1 || zahl(kopf, 18, 2) != maschine)
    return std::unexpected(falsch);
  const std::uint64_t typ = zahl(kopf, 16, 2);
  if (typ == 2) return {};  // ET_EXEC
  if (typ != 3) return std::unexpected(falsch);
  // ET_DYN: a program only with an interpreter among its program headers.
  const std::uint64_t tabelle = breit ? zahl(kopf, 32, 8) : zahl(kopf, 28, 4);
  const std::uint64_t eintrag = breit ? zahl(kopf, 54, 2) : zahl(kopf, 42, 2);
  const std::uint64_t anzahl = breit ? zahl(kopf, 56, 2) : zahl(kopf, 44, 2);
  // The program header table has to start within the bytes at hand, or no interpreter can be
  // found. The caller must therefore pass a generous head, not just the ELF header.
  if (tabelle >= kopf.size()) return std::unexpected(falsch);
  for (std::uint64_t i = 0; i < anzahl; ++i) {
    const std::uint64_t an = tabelle + i * eintrag;
    // With a table at 64 and entries of 56 bytes, the types are read at 64, 120 and 176. The loop
    // stops when four bytes no longer fit; the subtraction can't wrap because the head has at
    // least 64 bytes. An entry size below 4, zero included, can't hold a type.
    if (eintrag < 4 || an > kopf.size() - 4) break;
    if (zahl(kopf, an, 4) == 3) return {};  // PT_INTERP
  }
  return std::unexpected(falsch);
}

std::expected<void, std::string> deb_pruefen(std::span<const std::byte> kopf) {
  // The name field of an ar member is 16 characters wide. Some writers pad the name with blanks
  // alone, others end it with "/" first, so both spellings are accepted.
  constexpr std::string_view anfang = "!<arch>\ndebian-binary   ";
  const std::string_view text(reinterpret_cast<const char*>(kopf.data()), kopf.size());
  if (!text.starts_with(anfang) && !text.starts_with("!<arch>\ndebian-binary/  "))
    return std::unexpected(std::string("Das Update ist kein Debian-Paket."));
  return {};
}

}  // namespace orvel::updater
