#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test:
#   release   production configuration: unit tests
#   demo      demo configuration: unit tests and the real window under Xvfb
#   demo-neu  the demo shell as version 1.0.2, the release the update tests install
#   sanitize  demo configuration with AddressSanitizer + UndefinedBehaviorSanitizer: all of it again
#   fuzz      the libFuzzer targets of the rules and parsers, a short run of each
#   windows   the Windows program (mingw-w64): its tests under wine
#   windows-neu  the same as version 1.0.2 in its setup program, which the
#             Windows update test installs
set -euo pipefail
cd "$(dirname "$0")/.."

for bauart in release demo demo-neu sanitize fuzz windows-neu windows; do
  ./scripts/setup.sh "$bauart"
done

export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for bauart in release demo sanitize fuzz; do
  echo "== Tests ($bauart)"
  ctest --test-dir "build/$bauart" --output-on-failure -j2
done

echo "== Tests (windows, unter wine)"
(
  source scripts/wine_umgebung.sh
  # One wineserver for the whole run: one that exits between two tests can
  # take a starting test's connection down with it ("Connection reset by
  # peer"). The tests that need a fresh one still make their own.
  wineserver -p
  ctest --test-dir build/windows --output-on-failure -j2
  wineserver -k || true
)
