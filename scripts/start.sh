#!/usr/bin/env bash
# Sets up the machine, builds the shell with the demo configuration, starts
# the local demo dashboard and opens the shell on it. Without a display it
# runs under Xvfb, plays a first start and saves screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh demo

WURZEL=$PWD
PROGRAMM=$WURZEL/build/demo/src/orvel-desktop
DEMO_HOME=$WURZEL/build/demo-home
mkdir -p "$DEMO_HOME"
PORTDATEI=$(mktemp)
python3 demo/server.py --port 0 --bereit "$PORTDATEI" --protokoll "$DEMO_HOME/server.jsonl" &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true; rm -f "$PORTDATEI"' EXIT
for _ in $(seq 50); do [[ -s $PORTDATEI ]] && break; sleep 0.1; done
PORT=$(cat "$PORTDATEI")

# Company addresses carry no port: the shell reaches every
# https://<label>.dashboard.localhost through the demo server as its proxy.
export https_proxy=http://127.0.0.1:$PORT http_proxy=http://127.0.0.1:$PORT no_proxy=
echo "Demo-Dashboard: https://<firma>.dashboard.localhost (über 127.0.0.1:$PORT), Daten in $DEMO_HOME"

if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME=$DEMO_HOME "$PROGRAMM"
  exit
fi

BILDER=$WURZEL/build/screenshots
mkdir -p "$BILDER"
rm -rf "$DEMO_HOME/.config/de.orvel.dashboard"
export PROGRAMM DEMO_HOME BILDER
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -e
  openbox >/dev/null 2>&1 &
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME=$DEMO_HOME "$PROGRAMM" &
  SHELL_PID=$!
  sleep 4
  import -window root "$BILDER/1-startseite.png"
  xdotool search --sync --onlyvisible --name "^Orvel Dashboard$" windowactivate --sync >/dev/null 2>&1 || true
  xdotool type --delay 60 acme
  sleep 0.5
  import -window root "$BILDER/2-eingabe.png"
  xdotool key Return
  sleep 4
  import -window root "$BILDER/3-dashboard.png"
  kill $SHELL_PID
'
echo "Bildschirmfotos:"
ls -1 "$BILDER"/*.png
