#!/usr/bin/env python3
"""Two or more builds of the shell side by side, on one start path, in one
interleaved series: to tell whether a change moved the start at all. A single
series of start.py cannot: its per-round ratios range over 0.2 on a 2-core
machine, and its median moves by 3 points between series.

  xvfb-run -a -s "-screen 0 1600x1000x24" bench/vergleich.py zweiter 60 \\
      build/demo/bench/erstes-bild nackt=build/demo/bench/nacktes-fenster \\
      vorher=/tmp/vorher/orvel-desktop nachher=build/demo/src/orvel-desktop

Path "zweiter" (a remembered company, until the dashboard is painted) or
"erster" (no company, until the start page shows its form). A side whose name
starts with "nackt" is a bare window: on the second start it loads the
dashboard, on the first the start page compiled into it. Each shell is set
against the bare side "nackt-<name>" if there is one (on the first start the
bare window must show the same page as the shell), else against "nackt".

Copy the programs out of the build folder first, and run nothing else: a
build beside the series measures the build. One round is not counted; the
order of the sides rotates each round. On the second start the demo server's
log gives when the probe and the dashboard's request arrived."""
import json
import os
import statistics
import sys
import time

import start as S


def ankunft(log, ab, null):
    """Seconds after `null` at which the dashboard's probe and its page
    request reached the server, from the log's entries after byte `ab`."""
    probe = seite = None
    if not os.path.exists(log):
        return probe, seite
    with open(log) as f:
        f.seek(ab)
        for zeile in f:
            e = json.loads(zeile)
            if e.get("ereignis") != "anfrage" or e.get("host") != "acme.dashboard.localhost":
                continue
            if e["pfad"].startswith("/api/version") and probe is None:
                probe = e["zeit"] - null
            if e["pfad"] == "/" and seite is None:
                seite = e["zeit"] - null
    return probe, seite


def main():
    if len(sys.argv) < 6 or sys.argv[1] not in ("erster", "zweiter"):
        raise SystemExit(__doc__)
    pfad, runden, poller = sys.argv[1], int(sys.argv[2]), os.path.abspath(sys.argv[3])
    seiten = {}
    for arg in sys.argv[4:]:
        name, programm = arg.split("=", 1)
        seiten[name] = os.path.abspath(programm)
    zweiter = pfad == "zweiter"
    firma, marke = (S.FIRMA, S.DASHBOARD) if zweiter else (None, S.FORMULAR)

    with S.demo_server() as (tmp, port, log):
        nackt_ziel = S.FIRMA if zweiter else "orvel://localhost/index.html"
        befehl = {k: [p, "", nackt_ziel, S.ZERTIFIKAT] if k.startswith("nackt") else [p]
                  for k, p in seiten.items()}
        heim = {k: os.path.join(tmp, k) for k in seiten}
        env = {k: S.umgebung(h, port) for k, h in heim.items()}
        werte = {k: [] for k in seiten}
        wege = {k: [] for k in seiten}
        namen = list(seiten)
        for runde in range(runden + 1):
            for k in namen[runde % len(namen):] + namen[:runde % len(namen)]:
                if not k.startswith("nackt"):
                    S.firma(heim[k], firma)
                ab = os.path.getsize(log) if os.path.exists(log) else 0
                null = time.time() + 0.05  # lauf starts the program after its poller's 50 ms
                dauer, _ = S.lauf(befehl[k], env[k], marke, poller)
                if runde > 0:
                    werte[k].append(dauer)
                    wege[k].append(ankunft(log, ab, null))
        for k in namen:
            bezug = f"nackt-{k}" if f"nackt-{k}" in seiten else "nackt"
            zeile = f"{k}: {statistics.median(werte[k]):.3f} s ({min(werte[k]):.3f}–{max(werte[k]):.3f})"
            if bezug in seiten and bezug != k:
                verh = [a / b for a, b in zip(werte[k], werte[bezug])]
                zeile += f", ÷ {bezug} {statistics.median(verh):.3f} ({min(verh):.3f}–{max(verh):.3f})"
            probe = [p for p, _ in wege[k] if p is not None]
            seite = [s for _, s in wege[k] if s is not None]
            if zweiter and probe:
                zeile += f", Probe {statistics.median(probe):.3f} s"
            if zweiter and seite:
                zeile += f", Anfrage {statistics.median(seite):.3f} s"
            print(zeile, flush=True)


if __name__ == "__main__":
    main()
