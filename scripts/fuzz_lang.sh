#!/usr/bin/env bash
# Runs every fuzz target for a set time on all cores, one after another:
# the long run before a release (the test command keeps its short ones).
#   scripts/fuzz_lang.sh [seconds per target, default 600] [cores]
# What a target finds lands in build/fuzz/funde/; the command then ends
# with 1 and names the targets that found something.
set -euo pipefail
cd "$(dirname "$0")/.."
sekunden=${1:-600}
# The cores this machine grants, which a CPU quota may hold below the
# count the processor reports.
kerne=${2:-}
if [[ -z $kerne ]]; then
  kerne=$(nproc)
  if read -r quote periode </sys/fs/cgroup/cpu.max 2>/dev/null && [[ $quote != max ]]; then
    (( quote / periode >= 1 && quote / periode < kerne )) && kerne=$(( quote / periode ))
  fi
fi
./scripts/setup.sh fuzz
mkdir -p build/fuzz/funde
gefunden=()
for programm in build/fuzz/fuzz/fuzz-*; do
  name=${programm##*/fuzz-}
  echo "== $name: $sekunden s auf $kerne Kernen"
  # Fork mode keeps going after a finding, so one run shows all of them.
  if ! "$programm" -fork="$kerne" -ignore_crashes=1 -max_total_time="$sekunden" \
      -rss_limit_mb=2048 -artifact_prefix="build/fuzz/funde/$name-" \
      "build/fuzz/fuzz/korpus/$name" "fuzz/korpus/$name" 2>"build/fuzz/funde/$name.log"; then
    gefunden+=("$name")
  fi
  if compgen -G "build/fuzz/funde/$name-*" >/dev/null; then
    [[ " ${gefunden[*]} " == *" $name "* ]] || gefunden+=("$name")
  fi
done
if ((${#gefunden[@]})); then
  echo "Funde: ${gefunden[*]} (build/fuzz/funde/)" >&2
  exit 1
fi
echo "keine Funde"
