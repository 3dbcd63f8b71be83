#!/usr/bin/env python3
"""Publishes a release: signs the release file with minisign (prehashed, with
a trusted comment that binds the version) and writes latest.json.

  tools/release.py --datei build/src/orvel-desktop --version 1.0.2 \\
      --schluessel ~/orvel.key --url https://orvel.de/desktop/orvel-desktop-1.0.2 \\
      [--plattform linux-x86_64] [--notes "…"] [--ausgabe DIR]

The secret key never belongs in the repository. The trusted comment always
carries version:<version>, so a signature cannot be replayed for another
release."""
import argparse
import base64
import datetime
import json
import os
import re
import subprocess
import sys
import tempfile

SEMVER = re.compile(r"^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)"
                    r"(?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?"
                    r"(?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$")


def signieren(datei, schluessel, version):
    with tempfile.TemporaryDirectory() as tmp:
        sig = os.path.join(tmp, "release.minisig")
        kommentar = f"version:{version}\tfile:{os.path.basename(datei)}"
        subprocess.run(["minisign", "-S", "-s", schluessel, "-m", datei, "-x", sig, "-t", kommentar],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        with open(sig, "rb") as f:
            return base64.b64encode(f.read()).decode("ascii")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--datei", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--schluessel", required=True, help="minisign secret key file")
    p.add_argument("--url", required=True, help="where the release file will be downloadable (https)")
    p.add_argument("--plattform", default="linux-x86_64")
    p.add_argument("--notes", default="")
    p.add_argument("--ausgabe", default=".")
    a = p.parse_args()
    version = a.version.lstrip("v")
    if not SEMVER.match(version):
        sys.exit(f"keine Semantic-Versioning-Version: {a.version}")
    if not a.url.startswith("https://"):
        sys.exit("die Download-Adresse muss mit https:// beginnen")
    manifest = {
        "version": version,
        "notes": a.notes,
        "pub_date": datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0).isoformat(),
        "platforms": {a.plattform: {"url": a.url, "signature": signieren(a.datei, a.schluessel, version)}},
    }
    os.makedirs(a.ausgabe, exist_ok=True)
    ziel = os.path.join(a.ausgabe, "latest.json")
    with open(ziel, "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=2)
        f.write("\n")
    print(ziel)


if __name__ == "__main__":
    main()
