#!/usr/bin/env python3
"""The daily start against what a user would pick instead: Chromium's app
window on the same dashboard, through the same proxy, and the bare WebKitGTK
window (drawing as the shell does, like for like; once more in the engine's
sandbox where bubblewrap runs, as the shell's pages do), interleaved.

  bench/einrichten.sh      # Chromium from Debian, for this bench only
  xvfb-run -a -s "-screen 0 1600x1000x24" bench/app_vergleich.py \\
      build/demo/src/orvel-desktop build/demo/bench/nacktes-fenster build/demo/bench/erstes-bild [rounds]

Each side gets a HOME warmed by two starts of its own; every round starts
each side from a fresh copy of it, the company remembered, the order
rotating. Per round and side: start to the dashboard painted (read off the
X server by erstes-bild), start to the dashboard's request reaching the
server, and that request to the paint; in the last three rounds, the
memory (PSS) of each side's processes on the idle dashboard, process by
process.
Reported: medians and ranges, and the medians of the per-round ratios
against the goals (shell / Chromium <= 1.00, shell / bare <= 0.95, memory
shell / bare <= 1.05). Without Chromium (bench/einrichten.sh not run) the
Chromium side is left out."""
import base64
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import threading
import time

from start import ZERTIFIKAT, baum, beenden, demo_server, firma, gleiche_malweise, kib_feld, umgebung

RUNDEN = 12
# Memory is read in the last rounds (each such round waits 5 s on the idle
# dashboard per side): one reading alone moved by a MiB between runs.
SPEICHER_RUNDEN = 3
FIRMA = "https://acme.dashboard.localhost/"
DASHBOARD = ["600", "20", "2f7a4b"]  # the dashboard's header
TITEL = {"huelle": "Orvel Dashboard", "nackt": "Orvel Dashboard", "nackt-sandkasten": "Orvel Dashboard",
         "chromium": "Dashboard acme"}


def spki(pem):
    """The certificate's key as Chromium names it on its command line."""
    der = subprocess.run(["openssl", "x509", "-in", pem, "-pubkey", "-noout"], capture_output=True,
                         check=True).stdout
    schluessel = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=der,
                                capture_output=True, check=True).stdout
    return base64.b64encode(hashlib.sha256(schluessel).digest()).decode()


def chromium_befehl(home, port):
    befehl = ["chromium", f"--app={FIRMA}", f"--user-data-dir={home}/chromium", "--no-first-run",
              "--no-default-browser-check", "--disable-features=Translate,TranslateUI", "--lang=de", "--test-type",
              f"--proxy-server=http://127.0.0.1:{port}", "--proxy-bypass-list=<-loopback>",
              f"--ignore-certificate-errors-spki-list={spki(ZERTIFIKAT)}", "--window-size=1280,800"]
    # Chromium refuses root with its sandbox; the shell keeps its own.
    return befehl + (["--no-sandbox"] if os.getuid() == 0 else [])


def dashboard_anfrage(log, seit):
    """Wall-clock time the dashboard's document request reached the server."""
    try:
        with open(log, encoding="utf-8") as f:
            for zeile in f:
                e = json.loads(zeile)
                if (e.get("ereignis") == "anfrage" and e.get("host") == "acme.dashboard.localhost"
                        and e.get("pfad") == "/" and e.get("zeit", 0) >= seit):
                    return e["zeit"]
    except (OSError, ValueError):
        pass
    return None


def pss(pid):
    return kib_feld(pid, "smaps_rollup", "Pss")


def name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def prozesse_beobachten(pid, anfang, gesehen, halt):
    """When each of the program's processes first appears (every 5 ms)."""
    while not halt.is_set():
        for k in baum(pid):
            if k not in gesehen:
                gesehen[k] = (time.monotonic() - anfang, name(k))
        time.sleep(0.005)


def zeitlinie(log, wand, gesehen, bild):
    """Seconds after the start: processes seen, requests at the server, the
    dashboard painted."""
    punkte = [(t, f"Prozess {n}") for t, n in gesehen.values() if t > 0.001]
    try:
        with open(log, encoding="utf-8") as f:
            for zeile in f:
                e = json.loads(zeile)
                # Requests for other hosts (a browser's own, through the
                # proxy) carry no host of the demo's.
                if e.get("ereignis") == "anfrage" and e.get("zeit", 0) >= wand and e.get("host"):
                    punkte.append((e["zeit"] - wand, f"Anfrage {e['host']}{e.get('pfad', '')[:40]}"))
    except (OSError, ValueError):
        pass
    punkte.append((bild, "Dashboard gemalt"))
    return sorted(punkte)


def lauf(befehl, env, titel, poller, log, speicher=False):
    """(start → painted, start → request, request → painted, memory by
    process or None, timeline)."""
    beobachter = subprocess.Popen([poller, titel, *DASHBOARD], stdout=subprocess.PIPE, text=True)
    time.sleep(0.05)
    wand, anfang = time.time(), time.monotonic()
    fehler = open(os.path.join(env["HOME"], "ausgabe.txt"), "a")
    p = subprocess.Popen(befehl, env=env, stdout=fehler, stderr=fehler)
    fehler.close()
    gesehen, halt = {p.pid: (0.0, "start")}, threading.Event()
    waechter = threading.Thread(target=prozesse_beobachten, args=(p.pid, anfang, gesehen, halt))
    waechter.start()
    try:
        ausgabe, _ = beobachter.communicate(timeout=70)
        if beobachter.returncode != 0:
            with open(os.path.join(env["HOME"], "ausgabe.txt"), errors="replace") as f:
                raise SystemExit("kein Bild: " + " ".join(befehl) + "\n" + f.read()[-1500:])
        bild = float(ausgabe) - anfang
        time.sleep(0.3)
        halt.set()
        waechter.join()
        anfrage = dashboard_anfrage(log, wand)
        anfrage = anfrage - wand if anfrage is not None else float("nan")
        mengen = None
        if speicher:
            time.sleep(5)  # the idle dashboard
            mengen = {}
            for k in baum(p.pid):
                mengen[name(k)] = mengen.get(name(k), 0) + pss(k)
        return bild, anfrage, bild - anfrage, mengen, zeitlinie(log, wand, gesehen, bild)
    finally:
        halt.set()
        beenden(p)


def kurz(werte):
    return f"{statistics.median(werte):.3f} s ({min(werte):.3f}–{max(werte):.3f})"


def main():
    huelle, nackt, poller = (os.path.abspath(a) for a in sys.argv[1:4])
    runden = int(sys.argv[4]) if len(sys.argv) > 4 else RUNDEN
    with demo_server() as (tmp, port, log):
        seiten = {"huelle": [huelle], "nackt": [nackt, "", FIRMA, ZERTIFIKAT]}
        # The bare window once more in the engine's sandbox, as the shell's
        # pages run where bubblewrap can: what is left against it is the
        # shell's own.
        if shutil.which("bwrap"):
            seiten["nackt-sandkasten"] = seiten["nackt"]
        if shutil.which("chromium"):
            seiten["chromium"] = None  # its command names its HOME
        vorlagen = {s: os.path.join(tmp, "vorlage", s) for s in seiten}
        envs = {}
        for s, heim in vorlagen.items():
            envs[s] = umgebung(heim, port)
            if s.startswith("nackt"):
                envs[s].update(gleiche_malweise() or {})
            if s == "nackt-sandkasten":
                envs[s]["WEBKIT_FORCE_SANDBOX"] = "1"
        firma(vorlagen["huelle"], FIRMA)

        def befehl(seite, heim):
            return chromium_befehl(heim, port) if seite == "chromium" else seiten[seite]

        def env_fuer(seite, heim):
            return dict(envs[seite], HOME=heim, XDG_RUNTIME_DIR=os.path.join(heim, "run"),
                        XDG_CACHE_HOME=os.path.join(heim, ".cache"))

        # Two starts of each side warm its HOME (caches, the engine's data),
        # each left running until the shader caches' writers have written:
        # after one, the next start still compiled some of its shaders.
        for _ in range(2):
            for s, heim in vorlagen.items():
                lauf(befehl(s, heim), env_fuer(s, heim), TITEL[s], poller, log, speicher=True)
        werte = {s: [] for s in seiten}
        speicher, linien = {}, {}
        namen = list(seiten)
        for runde in range(runden):
            for s in namen[runde % len(namen):] + namen[:runde % len(namen)]:
                heim = os.path.join(tmp, "runde", s)
                shutil.rmtree(heim, ignore_errors=True)
                # The runtime folder is the session's, not the HOME's: a fresh one.
                shutil.copytree(vorlagen[s], heim, symlinks=True,
                                ignore=lambda ordner, namen: [n for n in namen if n == "run" and
                                                              ordner == vorlagen[s]] +
                                [n for n in namen if n.startswith("Singleton")])
                os.makedirs(os.path.join(heim, "run"), mode=0o700)
                ergebnis = lauf(befehl(s, heim), env_fuer(s, heim), TITEL[s], poller, log,
                                speicher=runde >= runden - SPEICHER_RUNDEN)
                werte[s].append(ergebnis[:3])
                linien.setdefault(s, []).append((ergebnis[0], ergebnis[4]))
                if ergebnis[3] is not None:
                    speicher.setdefault(s, []).append(ergebnis[3])

        print(f"Täglicher Start, Firma gemerkt, {runden} Runden:")
        for s in namen:
            w = werte[s]
            print(f"  {s:16} bis zum Dashboard {kurz([x[0] for x in w])}, Anfrage beim Server "
                  f"{kurz([x[1] for x in w])}, Anfrage bis Bild {kurz([x[2] for x in w])}")
        for gegen, ziel in (("chromium", "1.00"), ("nackt", "0.95"), ("nackt-sandkasten", "-")):
            if gegen in werte:
                v = [h[0] / g[0] for h, g in zip(werte["huelle"], werte[gegen])]
                print(f"  Hülle ÷ {gegen}: {statistics.median(v):.3f} ({min(v):.3f}–{max(v):.3f}; "
                      f"Ziel <= {ziel})")
        print("Zeitlinie der mittleren Runde (s nach dem Start):")
        for s in namen:
            _, linie = sorted(linien[s], key=lambda x: x[0])[len(linien[s]) // 2]
            print(f"  {s}: " + "; ".join(f"{t:.3f} {was}" for t, was in linie))
        print(f"Speicher (PSS) auf dem ruhenden Dashboard, letzte {SPEICHER_RUNDEN} Runden "
              "(die mittlere Runde je Seite nach Prozessen):")
        for s in namen:
            summen = [sum(m.values()) for m in speicher[s]]
            mitte = sorted(speicher[s], key=lambda m: sum(m.values()))[len(summen) // 2]
            teile = ", ".join(f"{n} {b / 2**20:.0f}" for n, b in sorted(mitte.items(),
                                                                      key=lambda x: -x[1]))
            print(f"  {s:16} {statistics.median(summen) / 2**20:.0f} MiB "
                  f"({min(summen) / 2**20:.0f}–{max(summen) / 2**20:.0f}; {teile})")
        for gegen, ziel in (("nackt", "1.05"), ("nackt-sandkasten", "-")):
            if gegen in speicher:
                v = [sum(h.values()) / sum(g.values())
                     for h, g in zip(speicher["huelle"], speicher[gegen])]
                print(f"  Hülle ÷ {gegen}: {statistics.median(v):.3f} ({min(v):.3f}–{max(v):.3f}; "
                      f"Ziel <= {ziel})")


if __name__ == "__main__":
    main()
