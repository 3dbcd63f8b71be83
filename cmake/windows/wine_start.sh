#!/usr/bin/env bash
# wine_start.sh <wine> <program> [args…]: a test program under wine.
#
# Once in a long while wine ends a program before it runs a line of its own,
# with a failure code and not a byte of output (seen once in the test
# command's Windows unit tests, not reproduced in 85 runs since, under load
# too). Such a start is wine's and is tried once more. A program that ran
# and failed has said something by then (GoogleTest's first lines, wine's
# report of a crash or of a missing DLL) and keeps its failure.
set -u
wine=$1
shift
aus=$(mktemp) && fehler=$(mktemp) || exit 1
trap 'rm -f "$aus" "$fehler"' EXIT
for versuch in 1 2; do
  "$wine" "$@" >"$aus" 2>"$fehler"
  code=$?
  if ((code == 0 || versuch == 2)) || [[ -s $aus || -s $fehler ]]; then break; fi
  echo "wine ended with $code before the program wrote anything; starting it once more" >&2
done
cat "$aus"
cat "$fehler" >&2
exit "$code"
