#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: in the ordinary
# build and in the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh release
./scripts/setup.sh sanitize

export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for bauart in release sanitize; do
  echo "== Tests ($bauart)"
  ctest --test-dir "build/$bauart" --output-on-failure -j2
done
