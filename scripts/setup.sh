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
  minisign xvfb xauth openbox xdotool wmctrl x11-utils imagemagick
  python3 openssl dbus-x11 at-spi2-core hunspell-de-de hunspell-en-us locales libc-l10n
  python3-gi gir1.2-atspi-2.0 bubblewrap xdg-dbus-proxy
  gsettings-desktop-schemas glib-networking dbus-daemon libproxy1-plugin-webkit
  clang-19 libclang-rt-19-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 nsis wixl msitools
  autoconf automake libtool dpkg-dev
  sway wtype grim libwayland-dev libwayland-bin wayland-protocols
  debhelper lintian appstream pkexec polkitd fakeroot osslsigncode
)

# npm for the accessibility checker (axe-core); a machine with Node.js from
# elsewhere keeps it.
command -v npm >/dev/null || PAKETE+=(nodejs npm)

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

# The end-to-end tests run in a German locale, as the shell's users do: the
# engine's own menus and dialogs then speak German.
if ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
  als_root=()
  [[ $(id -u) -eq 0 ]] || als_root=(sudo)
  "${als_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# The demo and the end-to-end tests publish releases signed with a throwaway
# key made on this machine; their builds trust its public key.
demo_konfiguration() {  # <name> [version]
  mkdir -p build/schluessel
  [[ -f build/schluessel/demo.key ]] ||
    minisign -G -W -p build/schluessel/demo.pub -s build/schluessel/demo.key >/dev/null
  python3 tools/demo_konfiguration.py --vorlage demo/orvel-demo.json \
    --pub build/schluessel/demo.pub --aus "build/konfiguration/$1.json" ${2:+--version "$2"}
  echo "$PWD/build/konfiguration/$1.json"
}
# A throwaway code-signing certificate and its CA for the Windows demo and
# tests (never committed; the maker's stay outside the repository).
codesignatur() {
  local o=build/schluessel/codesignatur
  if [[ ! -f $o/kette.pem ]]; then
    mkdir -p "$o"
    printf '%s\n' '[req]' 'distinguished_name = dn' 'prompt = no' '[dn]' 'CN = Orvel Test-CA (Wegwerf)' \
      '[ca]' 'basicConstraints = critical,CA:true' 'keyUsage = critical,keyCertSign,cRLSign' \
      'subjectKeyIdentifier = hash' '[code]' 'basicConstraints = critical,CA:false' \
      'keyUsage = critical,digitalSignature' 'extendedKeyUsage = codeSigning' \
      'subjectKeyIdentifier = hash' 'authorityKeyIdentifier = keyid' > "$o/ca.cnf"
    openssl req -x509 -new -newkey rsa:3072 -nodes -keyout "$o/ca.key" -out "$o/ca.pem" -days 3650 \
      -config "$o/ca.cnf" -extensions ca 2>/dev/null
    openssl req -new -newkey rsa:3072 -nodes -keyout "$o/schluessel.pem" -out "$o/code.csr" \
      -subj "/CN=Orvel (Test)/O=Orvel" 2>/dev/null
    openssl x509 -req -in "$o/code.csr" -CA "$o/ca.pem" -CAkey "$o/ca.key" -CAcreateserial \
      -out "$o/code.pem" -days 3650 -extfile "$o/ca.cnf" -extensions code 2>/dev/null
    cat "$o/code.pem" "$o/ca.pem" > "$o/kette.pem"
  fi
  echo "-DORVEL_SIGNATUR_ZERTIFIKAT=$PWD/$o/kette.pem -DORVEL_SIGNATUR_SCHLUESSEL=$PWD/$o/schluessel.pem" \
    "-DORVEL_SIGNATUR_CA=$PWD/$o/ca.pem"
}
# axe-core, which the tests run on the start page and the update bar.
axe_core() {
  local datei=build/npm/node_modules/axe-core/axe.min.js
  [[ -f $datei ]] ||
    npm install --prefix build/npm --no-audit --no-fund --no-save axe-core@4.14.1 >/dev/null
  echo "$PWD/$datei"
}
DEMO_OPTIONEN=(-DORVEL_NEUES_PROGRAMM="$PWD/build/demo-neu/src/orvel-desktop"
               -DORVEL_DEMO_SCHLUESSEL="$PWD/build/schluessel/demo.key")

BAUART=${1:-release}
case "$BAUART" in
  release) cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
  sanitize) cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=ON \
              -DORVEL_KONFIGURATION="$(demo_konfiguration demo)" "${DEMO_OPTIONEN[@]}" \
              -DORVEL_AXE="$(axe_core)" ;;
  demo) cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DORVEL_KONFIGURATION="$(demo_konfiguration demo)" "${DEMO_OPTIONEN[@]}" \
          -DORVEL_AXE="$(axe_core)" ;;
  # The same demo shell as version 1.0.2: the release the demo server offers.
  demo-neu) cmake -S . -B build/demo-neu -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              -DORVEL_TESTS=OFF -DORVEL_KONFIGURATION="$(demo_konfiguration demo-neu 1.0.2)" ;;
  # The libFuzzer targets: rules and parsers only, with clang.
  fuzz) CC=clang-19 CXX=clang++-19 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DORVEL_FUZZ=ON ;;
  # The Windows program, cross-built with mingw-w64 on libraries built here
  # from Debian's sources; its tests run under wine.
  windows) prefix=$(./scripts/windows_bibliotheken.sh | tail -n1)
           cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
             -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows/mingw.cmake" -DORVEL_WIN_PREFIX="$prefix" \
             -DORVEL_KONFIGURATION="$(demo_konfiguration demo)" $(codesignatur) \
             -DORVEL_DEMO_SCHLUESSEL="$PWD/build/schluessel/demo.key" \
             -DORVEL_NEUES_SETUP="$PWD/build/windows-neu/orvel-desktop-1.0.2-setup.exe" \
             -DORVEL_NEUES_MSI="$PWD/build/windows-neu/orvel-desktop-1.0.2.msi" ;;
  # The same demo program as version 1.0.2, in its setup program and its
  # package: the releases the Windows update tests install.
  windows-neu) prefix=$(./scripts/windows_bibliotheken.sh | tail -n1)
               cmake -S . -B build/windows-neu -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEL_TESTS=OFF \
                 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows/mingw.cmake" -DORVEL_WIN_PREFIX="$prefix" \
                 -DORVEL_KONFIGURATION="$(demo_konfiguration demo-neu 1.0.2)" $(codesignatur) ;;
  # The Debian packages of the demo shell, 1.0.1 and 1.0.2, built with
  # debhelper: the package tests install the one and update to the other.
  deb) exec ./scripts/deb_bauen.sh "$(demo_konfiguration demo)" build/deb ;;
  deb-neu) exec ./scripts/deb_bauen.sh "$(demo_konfiguration demo-neu 1.0.2)" build/deb-neu ;;
  *) echo "unbekannte Bauart: $BAUART" >&2; exit 2 ;;
esac
cmake --build "build/$BAUART"
