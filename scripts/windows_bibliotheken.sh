#!/usr/bin/env bash
# Cross-builds the libraries of the Windows program from Debian's source
# packages into one prefix: libsodium, libcurl (Schannel, the Windows
# certificate store), libzip (on the mingw zlib), ICU's common library, and
# GoogleTest from Debian's googletest sources. Each library is built once per
# build folder; a stamp names the source it came from.
set -euo pipefail
cd "$(dirname "$0")/.."

ORT=$PWD/build/windows-bibliotheken
PREFIX=$ORT/prefix
QUELLEN=$ORT/quellen
mkdir -p "$PREFIX" "$QUELLEN"
TOOLCHAIN=$PWD/cmake/windows/mingw.cmake
HOST=x86_64-w64-mingw32
export CC=$HOST-gcc-posix CXX=$HOST-g++-posix
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

# The source packages come through a deb-src entry beside the machine's own.
quellen_eintrag() {
  grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && return
  local als_root=()
  [[ $(id -u) -eq 0 ]] || als_root=(sudo)
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    "${als_root[@]}" tee /etc/apt/sources.list.d/orvel-quellen.sources >/dev/null
  # Its report goes to standard error: quelle's caller reads a folder from
  # standard output.
  "${als_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q >&2
}

# Unpacks Debian's source package <name> (its patches applied) and prints its folder.
quelle() {
  local ordner
  ordner=$(find "$QUELLEN" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1)
  if [[ -z $ordner ]]; then
    quellen_eintrag
    (cd "$QUELLEN" && apt-get source -q "$1" >&2)
    ordner=$(find "$QUELLEN" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1)
  fi
  echo "$ordner"
}

fertig() { [[ -f $ORT/$1.fertig ]]; }
erledigt() { touch "$ORT/$1.fertig"; }

cmake_bauen() {  # <name> <source folder> [cmake options…]
  local name=$1 quelle=$2
  shift 2
  cmake -S "$quelle" -B "$ORT/bau/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DORVEL_WIN_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$ORT/bau/$name" >/dev/null
  cmake --install "$ORT/bau/$name" >/dev/null
}

if ! fertig libsodium; then
  q=$(quelle libsodium)
  # Debian's libsodium source carries no generated configure script.
  [[ -x $q/configure ]] || (cd "$q" && autoreconf -fi >/dev/null 2>&1)
  (cd "$q" && ./configure -q --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static \
     --disable-pie >/dev/null && make -s -j"$(nproc)" >/dev/null && make -s install >/dev/null)
  erledigt libsodium
fi

if ! fertig curl; then
  q=$(quelle curl)
  cmake_bauen curl "$q" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_ZLIB=OFF \
    -DUSE_LIBIDN2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none
  erledigt curl
fi

if ! fertig libzip; then
  q=$(quelle libzip)
  cmake_bauen libzip "$q" -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF
  erledigt libzip
fi

if ! fertig icu; then
  q=$(quelle icu)
  cmake_bauen icu "$PWD/cmake/windows/icu" -DICU_QUELLE="$q/source"
  erledigt icu
fi

if ! fertig googletest; then
  cmake_bauen googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  erledigt googletest
fi

# nlohmann-json is headers only: Debian's own copy, with its CMake package.
if ! fertig nlohmann; then
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  cp -r /usr/include/nlohmann "$PREFIX/include/"
  cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
  erledigt nlohmann
fi
# The WebView2 SDK (header and loader), from NuGet through the machine's
# dotnet client and a throwaway project that names only the package.
WEBVIEW2_VERSION=1.0.2903.40
if ! fertig "webview2-$WEBVIEW2_VERSION"; then
  command -v dotnet >/dev/null || { echo "dotnet fehlt: das WebView2-SDK kommt über NuGet" >&2; exit 1; }
  projekt=$ORT/webview2-projekt
  mkdir -p "$projekt"
  cat >"$projekt/webview2.csproj" <<PROJEKT
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>net10.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageReference Include="Microsoft.Web.WebView2" Version="$WEBVIEW2_VERSION" /></ItemGroup>
</Project>
PROJEKT
  dotnet restore "$projekt/webview2.csproj" --packages "$ORT/nuget" >/dev/null
  paket=$ORT/nuget/microsoft.web.webview2/$WEBVIEW2_VERSION
  mkdir -p "$PREFIX/include" "$PREFIX/bin"
  cp "$paket/build/native/include/WebView2.h" "$paket/build/native/include/WebView2EnvironmentOptions.h" \
    "$PREFIX/include/"
  cp "$paket/build/native/x64/WebView2Loader.dll" "$PREFIX/bin/"
  erledigt "webview2-$WEBVIEW2_VERSION"
fi
echo "$PREFIX"
