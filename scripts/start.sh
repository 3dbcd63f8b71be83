#!/usr/bin/env bash
# Sets up the machine, builds, and runs what the shell consists of so far.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh release
ctest --test-dir build/release --output-on-failure
