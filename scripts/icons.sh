#!/usr/bin/env bash
# Draws the product mark (the same drawing as icons/marke.svg and the start
# page's mark) and writes every icon source from it. The results are
# committed; run this again only when the mark changes.
# Needs imagemagick and icnsutils.
set -euo pipefail
cd "$(dirname "$0")/../icons"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 48 units of the drawing = 1024 pixels.
convert -size 1024x1024 xc:none \
  -fill '#2f7a4b' -draw 'roundrectangle 0,0 1023,1023 256,256' \
  -fill none -stroke '#e9f5ec' -strokewidth 107 -draw 'circle 512,512 512,235' \
  -fill none -stroke '#9fd6b1' -draw 'stroke-linecap round ellipse 512,512 277,277 270,360' \
  -stroke none -fill '#e9f5ec' -draw 'circle 512,512 512,427' \
  "$tmp/marke.png"

groesse() { convert "$tmp/marke.png" -filter Lanczos -resize "$1x$1" -strip "PNG32:$2"; }
groesse 32 32x32.png
groesse 128 128x128.png
groesse 256 128x128@2x.png
for n in 16 24 32 48 64 256; do groesse "$n" "$tmp/$n.png"; done
convert "$tmp"/{16,24,32,48,64,256}.png icon.ico
groesse 512 "$tmp/512.png"
png2icns icon.icns "$tmp/32.png" "$tmp/48.png" "$tmp/256.png" "$tmp/512.png" >/dev/null
