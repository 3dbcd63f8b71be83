#!/usr/bin/env bash
# Installs every Debian package the shell and its tests need, then configures
# and builds. Safe to run again: apt-get skips what is there, cmake rebuilds
# only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

PAKETE=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libsodium-dev
  nlohmann-json3-dev libzip-dev libicu-dev libgtest-dev
  minisign xvfb xauth openbox xdotool imagemagick
  python3 openssl dbus-x11 at-spi2-core
)

fehlend=()
for p in "${PAKETE[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fehlend+=("$p")
done
if ((${#fehlend[@]})); then
  als_root=()
  [[ $(id -u) -eq 0 ]] || als_root=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${als_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  "${als_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${fehlend[@]}"
fi

BAUART=${1:-release}
case "$BAUART" in
  release) cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
  sanitize) cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=ON \
              -DORVEL_KONFIGURATION="$PWD/demo/orvel-demo.json" ;;
  demo) cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DORVEL_KONFIGURATION="$PWD/demo/orvel-demo.json" ;;
  *) echo "unbekannte Bauart: $BAUART" >&2; exit 2 ;;
esac
cmake --build "build/$BAUART"
