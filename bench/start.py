#!/usr/bin/env python3
"""Cold start and peak memory: the shell against a bare WebKitGTK window on
the same built-in page, side by side, 10 runs each (alternating).

  xvfb-run -a bench/start.py build/release/src/orvel-desktop build/release/bench/nacktes-fenster

Start: from exec to the page's load finished (the shell's activity log line,
the bare window's marker line). Memory: VmHWM of the UI process plus its web
and network processes, read after the load. Goals: both ratios <= 1.10."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def kinder(pid):
    alle = []
    for eintrag in os.listdir("/proc"):
        if eintrag.isdigit():
            try:
                with open(f"/proc/{eintrag}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        alle.append(int(eintrag))
            except (OSError, IndexError, ValueError):
                pass
    return alle + [k for c in alle for k in kinder(c)]


def hwm(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for z in f:
                if z.startswith("VmHWM:"):
                    return int(z.split()[1]) * 1024
    except OSError:
        pass
    return 0


def lauf(befehl, fertig, env):
    """Time from exec until fertig() holds, then the peak memory of the
    process tree."""
    anfang = time.perf_counter()
    p = subprocess.Popen(befehl, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not fertig():
        if time.perf_counter() - anfang > 30:
            p.kill()
            raise SystemExit("kein Laden nach 30 s: " + " ".join(befehl))
        time.sleep(0.002)
    dauer = time.perf_counter() - anfang
    time.sleep(0.5)
    speicher = hwm(p.pid) + sum(hwm(k) for k in kinder(p.pid))
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(5)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    return dauer, speicher


def enthaelt(pfad, text):
    return lambda: os.path.exists(pfad) and text in open(pfad, errors="replace").read()


def main():
    huelle, nackt = sys.argv[1], sys.argv[2]
    ergebnisse = {"huelle": [], "nackt": []}
    for i in range(10):
        for art in ("huelle", "nackt"):
            tmp = tempfile.mkdtemp()
            env = dict(os.environ, HOME=tmp, XDG_RUNTIME_DIR=tmp)
            for k in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
                env.pop(k, None)
            if art == "huelle":
                log = os.path.join(tmp, ".local/share/de.orvel.dashboard/logs/navigation.log")
                ergebnis = lauf([huelle], enthaelt(log, "seite fertig orvel://localhost/index.html"), env)
            else:
                marke = os.path.join(tmp, "marke")
                ergebnis = lauf([nackt, marke], enthaelt(marke, "fertig"), env)
            dauer, speicher = ergebnis
            ergebnisse[art].append((dauer, speicher))
            shutil.rmtree(tmp, ignore_errors=True)
    for art, werte in ergebnisse.items():
        d = [w[0] * 1000 for w in werte]
        m = [w[1] / 2**20 for w in werte]
        print(f"{art:7s} Start median {statistics.median(d):7.1f} ms (min {min(d):.1f}, max {max(d):.1f}), "
              f"Spitzenspeicher median {statistics.median(m):7.1f} MiB")
    t = statistics.median(w[0] for w in ergebnisse["huelle"]) / statistics.median(w[0] for w in ergebnisse["nackt"])
    s = statistics.median(w[1] for w in ergebnisse["huelle"]) / statistics.median(w[1] for w in ergebnisse["nackt"])
    print(f"Verhältnis Start Hülle/nackt: {t:.3f} (Ziel <= 1.10)")
    print(f"Verhältnis Speicher Hülle/nackt: {s:.3f} (Ziel <= 1.10)")


if __name__ == "__main__":
    main()
