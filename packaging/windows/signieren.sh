#!/bin/sh
# Puts an Authenticode signature (SHA-256) on a program or package, in place:
#   signieren.sh <file>
# with the certificate chain (PEM), its key (PEM) and a timestamp server, if
# any, from ORVEL_SIGNATUR_ZERTIFIKAT, ORVEL_SIGNATUR_SCHLUESSEL and
# ORVEL_ZEITSTEMPEL. The build runs it on the programs, on the setup program
# and its uninstaller (makensis's finalize hooks) and on the package.
set -eu
datei=$1
neu="$datei.signiert"
rm -f "$neu"
set -- sign -certs "$ORVEL_SIGNATUR_ZERTIFIKAT" -key "$ORVEL_SIGNATUR_SCHLUESSEL" -h sha256 \
  -n "Orvel Dashboard" -i "https://orvel.de/" -in "$datei" -out "$neu"
if [ -n "${ORVEL_ZEITSTEMPEL:-}" ]; then set -- "$@" -ts "$ORVEL_ZEITSTEMPEL"; fi
if ! osslsigncode "$@" >"$neu.log" 2>&1; then
  cat "$neu.log" >&2
  rm -f "$neu" "$neu.log"
  exit 1
fi
rm -f "$neu.log"
mv -f "$neu" "$datei"
