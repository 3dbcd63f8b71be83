#!/usr/bin/env bash
# What the benchmarks need beyond the test command's set-up: Chromium from
# Debian, the app window bench/app_vergleich.py sets the shell beside. Safe
# to run again.
set -euo pipefail
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed" && exit 0
als_root=()
[[ $(id -u) -eq 0 ]] || als_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${als_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
"${als_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends chromium
