#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test:
#   release   production configuration: unit tests
#   demo      demo configuration: unit tests and the real window under Xvfb
#   demo-neu  the demo shell as version 1.0.2, the release the update tests install
#   sanitize  demo configuration with AddressSanitizer + UndefinedBehaviorSanitizer: all of it again
#   fuzz      the libFuzzer targets of the rules and parsers, a short run of each
#   windows   the Windows program (mingw-w64): its tests under wine
#   windows-neu  the same as version 1.0.2 in its setup program and its package,
#             which the Windows update tests install
#   deb, deb-neu  the demo shell's Debian packages 1.0.1 and 1.0.2, which the
#             package tests (in demo) install and update
set -euo pipefail
cd "$(dirname "$0")/.."

for bauart in release demo demo-neu deb deb-neu sanitize fuzz windows-neu windows; do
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
  # One wineserver for the unit tests: one that exits between two tests can
  # take a starting test's connection down with it ("Connection reset by
  # peer"). The tests that need a fresh one make their own.
  trap 'wineserver -k 2>/dev/null || true' EXIT
  # A server still on its way out (an earlier run's) would take the new
  # run's first clients down with it: wait for it to be gone first.
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p </dev/null >/dev/null 2>&1
  # The prefix's service processes live as long as that server and inherit
  # the output of whatever wine program starts them; started here, they hold
  # no pipe of ctest's (its test discovery waits for its pipe to close).
  wine cmd /c exit </dev/null >/dev/null 2>&1
  # The unit tests first, on that server. The program tests (win_*) kill it
  # for a fresh one of their own each; unit tests run after one of them met
  # short-lived servers, whose exits reset their connections.
  ctest --test-dir build/windows --output-on-failure -j2 -E '^win_'
  ctest --test-dir build/windows --output-on-failure -R '^win_'
)
