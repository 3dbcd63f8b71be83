#!/usr/bin/env bash
# Sets up the machine, builds the shell with the demo configuration, starts
# the local demo dashboard and opens the shell on it. Without a display it
# runs under Xvfb, plays a first start and saves screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh demo
./scripts/setup.sh demo-neu

WURZEL=$PWD
DEMO_HOME=$WURZEL/build/demo-home
mkdir -p "$DEMO_HOME/bin" "$DEMO_HOME/releases"
# The shell runs from a copy, which "Jetzt installieren" replaces with 1.0.2.
PROGRAMM=$DEMO_HOME/bin/orvel-desktop
cp build/demo/src/orvel-desktop "$PROGRAMM"
cp build/demo-neu/src/orvel-desktop "$DEMO_HOME/releases/orvel-desktop"
python3 tools/release.py --datei "$DEMO_HOME/releases/orvel-desktop" --version 1.0.2 \
  --schluessel build/schluessel/demo.key --pub build/schluessel/demo.pub --notes "Demo-Release" \
  --url https://updates.dashboard.localhost/desktop/orvel-desktop --ausgabe "$DEMO_HOME/releases" >/dev/null

PORTDATEI=$(mktemp)
python3 demo/server.py --port 0 --bereit "$PORTDATEI" --protokoll "$DEMO_HOME/server.jsonl" \
  --releases "$DEMO_HOME/releases" &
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
rm -f "$BILDER"/*.png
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
  import -window root "$BILDER/3-dashboard-mit-update.png"
  kill $SHELL_PID
'
echo "Bildschirmfotos:"
ls -1 "$BILDER"/*.png
