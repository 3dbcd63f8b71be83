#!/usr/bin/env python3
"""The daily start against a bare WebKitGTK window, measured as the user sees
it: from exec to the first frame that shows the page, read off the X server
by a small compiled poller (erstes-bild), side by side in one run.

  xvfb-run -a -s "-screen 0 1600x1000x24" bench/start.py \\
      build/demo/src/orvel-desktop build/demo/bench/nacktes-fenster build/demo/bench/erstes-bild [rounds]

Needs the demo build: its shell reaches the demo dashboard, which this script
starts as the https proxy, and trusts its certificate, as the bare window
does with the same certificate (on both starts, as the shell does).

- First start (no company): until the start page shows its form (the form
  appears once start_modus has answered). Goal shell / bare <= 1.00.
- Second start (remembered company, dashboard reachable): until the
  dashboard's first screen is painted; the bare window loads the same URL
  straight away. Goal <= 1.05.
- Memory: resident memory summed over each side's process tree, 5 s after
  the first start's page is painted. Goal <= 1.03. Also 14 s after it, when
  the shell's first update check (10 s after its start, with no dashboard
  shown) has run.
- CPU while connecting: the shell alone, with a remembered dashboard whose
  probe stalls (the demo's "stau"), so the start page shows its spinner:
  CPU seconds of its process tree over 3 s. On software GL (as under Xvfb)
  this is what the page's animations cost.

Where the shell draws without the engine's GPU compositor (no GPU render
node in /dev/dri, host/gtk/malweise.cpp), both starts also run a third side:
the bare window drawing the same way. Its ratio is the shell's own overhead;
the goals are read against the bare window as the engine's defaults make it.
Where bubblewrap runs, one more side: that bare window in the engine's
sandbox, as the shell's pages run; against it is what the shell adds beyond
the sandbox.

Each side runs from a home folder of its own, warmed by one round that is
not counted; the order of the sides rotates every round. Reported: median
and range of each side and of the per-round ratios."""
import contextlib
import glob
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

WURZEL = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
ZERTIFIKAT = os.path.join(WURZEL, "demo", "tls", "zertifikat.pem")
RUNDEN = 10
FIRMA = "https://acme.dashboard.localhost/"
SPEICHER = (5, 14)  # seconds after the first frame
# Pixels of the client area and their colours: the start page's button, left
# of its text (only there once the form is), the dashboard's header.
FORMULAR = ["440", "505", "2f7a4b"]
DASHBOARD = ["600", "20", "2f7a4b"]


def baum(pid):
    alle = [pid]
    for eintrag in os.listdir("/proc"):
        if eintrag.isdigit():
            try:
                with open(f"/proc/{eintrag}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        alle += baum(int(eintrag))
            except (OSError, IndexError, ValueError):
                pass
    return alle


def kib_feld(pid, datei, feld):
    """A "Feld: <n> kB" line of /proc/<pid>/<datei> in bytes; 0 when gone."""
    try:
        with open(f"/proc/{pid}/{datei}") as f:
            for z in f:
                if z.startswith(feld + ":"):
                    return int(z.split()[1]) * 1024
    except OSError:
        pass
    return 0


def rss(pid):
    return kib_feld(pid, "status", "VmRSS")


def lauf(befehl, env, marke, poller, speicher=()):
    """Seconds from exec to the first frame with the mark, and the resident
    memory of the tree at each of the `speicher` seconds after it."""
    beobachter = subprocess.Popen([poller, "Orvel Dashboard", *marke], stdout=subprocess.PIPE, text=True)
    time.sleep(0.05)  # the poller is watching before the program starts
    anfang = time.monotonic()
    p = subprocess.Popen(befehl, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ausgabe, _ = beobachter.communicate(timeout=70)
        if beobachter.returncode != 0:
            raise SystemExit("kein Bild: " + " ".join(befehl))
        dauer = float(ausgabe) - anfang
        mengen = []
        for sekunden in speicher:
            time.sleep(max(0.0, float(ausgabe) + sekunden - time.monotonic()))
            mengen.append(sum(rss(k) for k in baum(p.pid)))
        return dauer, mengen
    finally:
        beenden(p)


def beenden(p):
    for k in reversed(baum(p.pid)):
        try:
            os.kill(k, signal.SIGTERM)
        except OSError:
            pass
    try:
        p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


def cpu_sekunden(pids):
    summe = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                felder = f.read().rsplit(")", 1)[1].split()
            summe += int(felder[11]) + int(felder[12])  # utime, stime
        except (OSError, IndexError, ValueError):
            pass
    return summe / os.sysconf("SC_CLK_TCK")


def cpu_beim_verbinden(huelle, env, heim, runden=3):
    werte = []
    for _ in range(runden):
        firma(heim, "https://stau.dashboard.localhost/")
        p = subprocess.Popen([huelle], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(2)  # started, page shown, card faded in
            vorher = cpu_sekunden(baum(p.pid))
            time.sleep(3)
            werte.append(cpu_sekunden(baum(p.pid)) - vorher)
        finally:
            beenden(p)
    print(f"CPU beim Verbinden (3 s, Probe hängt): Hülle {statistics.median(werte):.2f} s "
          f"({min(werte):.2f}–{max(werte):.2f})", flush=True)


def umgebung(home, port):
    # The cache folder is named: Mesa finds its shader cache through it, or
    # else in the passwd entry's home, not HOME, and that one the engine's
    # sandboxed web processes never see; a user's session has both the same.
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), LANG="C.UTF-8",
               https_proxy=f"http://127.0.0.1:{port}", http_proxy=f"http://127.0.0.1:{port}", no_proxy="")
    for k in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "NO_PROXY"):
        env.pop(k, None)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def firma(home, url):
    ordner = os.path.join(home, ".config", "de.orvel.dashboard")
    os.makedirs(ordner, exist_ok=True)
    pfad = os.path.join(ordner, "firma.json")
    if url:
        with open(pfad, "w") as f:
            f.write('{\n  "url": ' + json.dumps(url) + "\n}")
    elif os.path.exists(pfad):
        os.remove(pfad)


def bericht(was, huelle, nackt, ziel, einheit="s", faktor=1.0):
    verh = [h / n for h, n in zip(huelle, nackt)]
    def kurz(w):
        w = [x * faktor for x in w]
        return f"{statistics.median(w):.3f} {einheit} ({min(w):.3f}–{max(w):.3f})"
    print(f"{was}: Hülle {kurz(huelle)}, nackt {kurz(nackt)}, Verhältnis {statistics.median(verh):.3f} "
          f"({min(verh):.3f}–{max(verh):.3f}; Ziel <= {ziel})", flush=True)


@contextlib.contextmanager
def demo_server():
    """The demo dashboard as the https proxy, in a fresh folder, and a session
    bus as a desktop has one (without it every program's first bus call
    spawns dbus-launch and waits for it): yields the folder, the proxy's port
    and the server's request log."""
    tmp = tempfile.mkdtemp(prefix="orvel-start-")
    bereit, log = os.path.join(tmp, "port"), os.path.join(tmp, "server.jsonl")
    server = subprocess.Popen([sys.executable, os.path.join(WURZEL, "demo", "server.py"), "--port", "0",
                               "--bereit", bereit, "--protokoll", log], stderr=subprocess.DEVNULL)
    bus, vorher = None, os.environ.get("DBUS_SESSION_BUS_ADDRESS")
    try:
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True).stdout.split()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        while not (os.path.exists(bereit) and open(bereit).read().strip()):
            time.sleep(0.05)
        yield tmp, open(bereit).read().strip(), log
    finally:
        server.terminate()
        server.wait()
        if bus:
            os.kill(int(bus[1]), signal.SIGTERM)
        if vorher is None:
            os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        else:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = vorher
        shutil.rmtree(tmp, ignore_errors=True)


def gleiche_malweise():
    """The engine's environment that the shell would choose on this machine
    (host/gtk/malweise.cpp): no GPU compositor and no search for a render
    device where no GPU render node is, each unless the caller has already
    chosen. None where nothing changes."""
    if glob.glob("/dev/dri/renderD*"):
        return None
    wahl = {"WEBKIT_DISABLE_DMABUF_RENDERER": "1",
            "WEBKIT_WEB_RENDER_DEVICE_FILE": "/dev/dri/kein-render-knoten"}
    return {k: v for k, v in wahl.items() if k not in os.environ} or None


def main():
    huelle, nackt, poller = (os.path.abspath(a) for a in sys.argv[1:4])
    runden = int(sys.argv[4]) if len(sys.argv) > 4 else RUNDEN
    malweise = gleiche_malweise()
    with demo_server() as (tmp, port, _):
        heim = {s: os.path.join(tmp, s)
                for s in ("huelle", "nackt", "nackt-gleich", "nackt-sandkasten")}
        env = {s: umgebung(h, port) for s, h in heim.items()}
        if malweise:
            env["nackt-gleich"].update(malweise)
            env["nackt-sandkasten"].update(malweise)
        env["nackt-sandkasten"]["WEBKIT_FORCE_SANDBOX"] = "1"
        faelle = [
            # The demo shell trusts its test certificate from the start, so the
            # bare window loads it too: the same TLS code in both processes.
            ("Erster Start bis zum Formular", None, [nackt, "", "orvel://localhost/index.html", ZERTIFIKAT],
             FORMULAR, SPEICHER, "1.00"),
            ("Zweiter Start bis zum Dashboard", FIRMA, [nackt, "", FIRMA, ZERTIFIKAT], DASHBOARD, (), "1.05"),
        ]
        for was, url, nackt_befehl, marke, speicher, ziel in faelle:
            seiten = {"huelle": [huelle], "nackt": nackt_befehl}
            # The bare window as the engine's defaults make it, and, where the
            # shell paints otherwise, once more painting as the shell does:
            # what is left between those two is the shell's own overhead.
            if malweise:
                seiten["nackt-gleich"] = nackt_befehl
            # And in the engine's sandbox where bubblewrap runs, as the
            # shell's pages are.
            if shutil.which("bwrap"):
                seiten["nackt-sandkasten"] = nackt_befehl
            werte = {s: [] for s in seiten}
            for runde in range(runden + 1):
                namen = list(seiten)
                for seite in namen[runde % len(namen):] + namen[:runde % len(namen)]:
                    firma(heim["huelle"], url)
                    # Memory is read against the engine's defaults only.
                    ergebnis = lauf(seiten[seite], env[seite], marke, poller,
                                    speicher if seite in ("huelle", "nackt") else ())
                    if runde > 0:  # round 0 warms every home folder
                        werte[seite].append(ergebnis)
            bericht(was, [w[0] for w in werte["huelle"]], [w[0] for w in werte["nackt"]], ziel)
            if malweise:
                bericht(f"{was}, nackt mit der Malweise der Hülle", [w[0] for w in werte["huelle"]],
                        [w[0] for w in werte["nackt-gleich"]], "-")
            if "nackt-sandkasten" in werte:
                bericht(f"{was}, nackt im Sandkasten der Engine", [w[0] for w in werte["huelle"]],
                        [w[0] for w in werte["nackt-sandkasten"]], "-")
            for i, sekunden in enumerate(speicher):
                bericht(f"Speicher nach {sekunden} s (RSS des Prozessbaums)",
                        [w[1][i] for w in werte["huelle"]], [w[1][i] for w in werte["nackt"]],
                        "1.03" if i == 0 else "-", "MiB", 1 / 2**20)
        cpu_beim_verbinden(huelle, env["huelle"], heim["huelle"])


if __name__ == "__main__":
    main()
