#!/usr/bin/env bash
# Builds the Debian package with debhelper:
#   scripts/deb_bauen.sh <configuration.json> <folder>
# The source is copied into <folder>/quelle with packaging/debian as its
# debian/ and a changelog entry for the configuration's version; the package
# lands in <folder> (dpkg-buildpackage writes beside the source). The copy's build folder stays, so a second run builds
# only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

konfiguration=$(realpath "$1")
ziel=$(realpath -m "$2")
version=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["version"])' "$konfiguration")
quelle="$ziel/quelle"
mkdir -p "$quelle"

# The tree as it stands (not only what is committed), without builds; tar
# keeps the files' times, so ninja sees unchanged ones as unchanged.
tar -c --exclude=./build --exclude=./.git . | tar -x -C "$quelle"
rm -rf "$quelle/debian"
cp -r packaging/debian "$quelle/debian"
cat > "$quelle/debian/changelog" <<EINTRAG
orvel-desktop ($version) stable; urgency=medium

  * Release $version.

 -- Orvel <desktop@orvel.de>  $(date -R -d @"${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}")
EINTRAG

(cd "$quelle" && ORVEL_KONFIGURATION="$konfiguration" dpkg-buildpackage -b -us -uc -nc >"$ziel/bau.log" 2>&1) || {
  tail -n 40 "$ziel/bau.log" >&2
  exit 1
}
ls "$ziel"/orvel-desktop_"$version"_*.deb
