#!/usr/bin/env python3
"""Publishes a release: signs the release file with minisign (prehashed, with
a trusted comment that binds the version) and writes latest.json.

  tools/release.py --datei build/release/src/orvel-desktop --version 1.0.2 \\
      --schluessel ~/orvel.key --url https://orvel.de/desktop/orvel-desktop-1.0.2 \\
      [--plattform linux-x86_64|linux-x86_64-deb|windows-x86_64-nsis|…] [--pub orvel.pub] [--notes "…"] [--ausgabe DIR]

The secret key never belongs in the repository; minisign asks for its
password on the terminal. The trusted comment always carries
version:<version>, so a signature cannot be replayed for another release.
The new signature is checked against the public key the programs trust (by
default the one in orvel.json), and the file against the platform it is
published for, before latest.json is written."""
import argparse
import base64
import datetime
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

WURZEL = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))

# Semantic Versioning 2.0.0, ASCII only, nothing after it (not even a line feed).
SEMVER = re.compile(r"(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)"
                    r"(?:-((?:0|[1-9][0-9]*|[0-9]*[a-zA-Z-][0-9a-zA-Z-]*)"
                    r"(?:\.(?:0|[1-9][0-9]*|[0-9]*[a-zA-Z-][0-9a-zA-Z-]*))*))?"
                    r"(?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?", re.ASCII)
PLATTFORM = re.compile(r"(linux|windows)-(x86|x86_64|arm|aarch64)(-(nsis|msi|deb))?", re.ASCII)

ELF_MASCHINE = {"x86_64": (2, 62), "aarch64": (2, 183), "x86": (1, 3), "arm": (1, 40)}
MSI_KOPF = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"
# An ar archive whose first member is debian-binary (GNU ar may end the name
# with a slash).
DEB_KOEPFE = (b"!<arch>\ndebian-binary   ", b"!<arch>\ndebian-binary/  ")
DEB_ARCH = {"x86_64": "amd64", "aarch64": "arm64", "x86": "i386", "arm": "armhf"}
PE_MASCHINE = {"x86_64": 0x8664, "aarch64": 0xAA64, "x86": 0x14C, "arm": 0x1C4}


class Fehler(Exception):
    pass


def elf_programm(kopf, arch):
    """An ELF executable, or a position-independent one with an interpreter,
    for `arch`: what the shell on Linux accepts in place of itself."""
    klasse, maschine = ELF_MASCHINE[arch]
    if len(kopf) < 64 or kopf[:4] != b"\x7fELF" or kopf[4] != klasse or kopf[5] != 1:
        return False
    typ, maschine_da = struct.unpack_from("<HH", kopf, 16)
    if maschine_da != maschine:
        return False
    if typ == 2:
        return True
    if typ != 3:
        return False
    if klasse == 2:
        tabelle, = struct.unpack_from("<Q", kopf, 32)
        eintrag, anzahl = struct.unpack_from("<HH", kopf, 54)
    else:
        tabelle, = struct.unpack_from("<I", kopf, 28)
        eintrag, anzahl = struct.unpack_from("<HH", kopf, 42)
    for i in range(anzahl):
        an = tabelle + i * eintrag
        if an + 4 > len(kopf):
            break
        if struct.unpack_from("<I", kopf, an)[0] == 3:  # PT_INTERP
            return True
    return False


def pe_programm(kopf, arch):
    if len(kopf) < 64 or kopf[:2] != b"MZ":
        return False
    pe, = struct.unpack_from("<I", kopf, 60)
    if pe + 6 > len(kopf) or kopf[pe:pe + 4] != b"PE\0\0":
        return False
    return struct.unpack_from("<H", kopf, pe + 4)[0] == PE_MASCHINE[arch]


def art_pruefen(datei, plattform):
    ziel, arch, _, art = PLATTFORM.fullmatch(plattform).groups()
    with open(datei, "rb") as f:
        kopf = f.read(65536)
    ist_deb = kopf.startswith(DEB_KOEPFE)
    if art == "deb":
        if ziel != "linux":
            raise Fehler("Debian-Pakete gibt es nur für linux")
        if not ist_deb:
            raise Fehler(f"{datei} ist kein Debian-Paket")
        r = subprocess.run(["dpkg-deb", "--field", datei, "Architecture"], capture_output=True, text=True)
        if r.returncode != 0 or r.stdout.strip() not in (DEB_ARCH[arch], "all"):
            raise Fehler(f"{datei} ist kein Debian-Paket für {plattform}")
        return
    if ist_deb and ziel == "linux":
        raise Fehler(f"{datei} ist ein Debian-Paket: es gehört unter {plattform}-deb")
    if ziel == "linux":
        if not elf_programm(kopf, arch):
            raise Fehler(f"{datei} ist kein Programm für {plattform}")
        return
    if kopf[:2] == b"PK":
        # A zip archive: what the shell takes out of it is its first .exe
        # or .msi entry, which must then be the installer.
        try:
            with zipfile.ZipFile(datei) as z:
                eintrag = next((e for e in z.infolist()
                                if e.filename.lower().endswith((".exe", ".msi"))), None)
                if eintrag is None:
                    raise Fehler(f"{datei} enthält kein .exe oder .msi")
                kopf = z.open(eintrag).read(65536)
        except zipfile.BadZipFile as e:
            raise Fehler(f"{datei}: {e}")
    # The file's content decides how the shell starts it, whatever the key.
    if kopf.startswith(MSI_KOPF):
        return
    if art == "msi":
        raise Fehler(f"{datei} ist kein Windows-Installer-Paket (.msi)")
    if not pe_programm(kopf, arch):
        raise Fehler(f"{datei} ist kein Windows-Programm für {plattform}")


def pub_datei(pub, tmp):
    """The public key file: given, or the one the configuration compiles in."""
    if pub:
        return pub
    with open(os.path.join(WURZEL, "orvel.json"), encoding="utf-8") as f:
        schluessel = json.load(f)["updater"]["pubkey"]
    pfad = os.path.join(tmp, "orvel.pub")
    with open(pfad, "wb") as f:
        f.write(base64.b64decode(schluessel, validate=True))
    return pfad


def signieren(datei, schluessel, pub, version, tmp):
    sig = os.path.join(tmp, "release.minisig")
    kommentar = f"version:{version}\tfile:{os.path.basename(datei)}"
    # Standard input stays the terminal's: minisign asks there for the
    # password of a protected key.
    r = subprocess.run(["minisign", "-S", "-s", schluessel, "-m", datei, "-x", sig, "-t", kommentar],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise Fehler("minisign konnte nicht signieren: " + (r.stderr.strip().splitlines() or ["?"])[-1])
    r = subprocess.run(["minisign", "-V", "-q", "-p", pub, "-m", datei, "-x", sig],
                       stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if r.returncode != 0:
        raise Fehler("die neue Signatur passt nicht zum öffentlichen Schlüssel " + pub +
                     ": das Programm würde dieses Update ablehnen")
    with open(sig, "rb") as f:
        return base64.b64encode(f.read()).decode("ascii")


def veroeffentlichen(a):
    version = a.version[1:] if a.version.startswith("v") else a.version
    if not SEMVER.fullmatch(version):
        raise Fehler(f"keine Semantic-Versioning-Version: {a.version!r}")
    if not PLATTFORM.fullmatch(a.plattform):
        raise Fehler(f"unbekannte Plattform: {a.plattform!r} (etwa linux-x86_64, linux-x86_64-deb "
                     "oder windows-x86_64-nsis)")
    if not a.url.startswith("https://"):
        raise Fehler("die Download-Adresse muss mit https:// beginnen")
    art_pruefen(a.datei, a.plattform)
    with tempfile.TemporaryDirectory() as tmp:
        signatur = signieren(a.datei, a.schluessel, pub_datei(a.pub, tmp), version, tmp)
    manifest = {
        "version": version,
        "notes": a.notes,
        "pub_date": datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0).isoformat(),
        "platforms": {a.plattform: {"url": a.url, "signature": signatur}},
    }
    os.makedirs(a.ausgabe, exist_ok=True)
    ziel = os.path.join(a.ausgabe, "latest.json")
    with open(ziel, "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=2)
        f.write("\n")
    return ziel


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--datei", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--schluessel", required=True, help="minisign secret key file")
    p.add_argument("--url", required=True, help="where the release file will be downloadable (https)")
    p.add_argument("--plattform", default="linux-x86_64")
    p.add_argument("--pub", default=None, help="minisign public key file (default: the one in orvel.json)")
    p.add_argument("--notes", default="")
    p.add_argument("--ausgabe", default=".")
    a = p.parse_args()
    try:
        print(veroeffentlichen(a))
    except Fehler as e:
        sys.exit(f"release.py: {e}")
    except (OSError, ValueError, KeyError) as e:
        sys.exit(f"release.py: {e}")


if __name__ == "__main__":
    main()
