#!/usr/bin/env python3
"""The updater against the tools it stands beside, 5 runs each, alternating:

  xvfb-run -a bench/updater.py build/release/bench/updater-messen

- verifying a 100 MiB release: ours / `minisign -V` (goal <= 1.0);
- downloading 100 MiB from the loopback release server: ours / `curl -o
  /dev/null` (goal <= 1.1 in time), and our peak memory (goal <= payload +
  40 MB);
- the UI thread's longest stall while a check and that download run, with
  a progress text sent to the page per piece (goal <= 50 ms; needs a display)."""
import base64
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WURZEL = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
MIB = 2**20


def zeit(befehl):
    anfang = time.perf_counter()
    subprocess.run(befehl, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - anfang


def messen(befehl):
    r = subprocess.run(befehl, check=True, capture_output=True, text=True).stdout.split()
    assert r[0] == "ok", r
    return float(r[1]), int(r[2])


def main():
    messer = os.path.abspath(sys.argv[1])
    tmp = tempfile.mkdtemp()
    try:
        datei = os.path.join(tmp, "releases", "release.bin")
        os.makedirs(os.path.dirname(datei))
        with open(datei, "wb") as f:
            f.write(os.urandom(100 * MIB))
        pub, sec = os.path.join(tmp, "k.pub"), os.path.join(tmp, "k.key")
        subprocess.run(["minisign", "-G", "-W", "-p", pub, "-s", sec], check=True, stdout=subprocess.DEVNULL)
        sig = datei + ".minisig"
        subprocess.run(["minisign", "-S", "-s", sec, "-m", datei, "-x", sig, "-t", "version:1.0.2"],
                       check=True, stdout=subprocess.DEVNULL)
        for quelle in (pub, sig):
            with open(quelle, "rb") as f, open(quelle + ".b64", "w") as g:
                g.write(base64.b64encode(f.read()).decode())

        unsere, ihre = [], []
        for _ in range(5):
            unsere.append(messen([messer, "pruefen", datei, sig + ".b64", pub + ".b64", "1.0.2"])[0])
            ihre.append(zeit(["minisign", "-V", "-p", pub, "-x", sig, "-m", datei, "-q"]))
        v = statistics.median(unsere) / statistics.median(ihre)
        print(f"Prüfen 100 MiB: unseres {statistics.median(unsere):.3f} s, minisign -V "
              f"{statistics.median(ihre):.3f} s, Verhältnis {v:.3f} (Ziel <= 1.0)")

        bereit = os.path.join(tmp, "port")
        server = subprocess.Popen([sys.executable, os.path.join(WURZEL, "demo", "server.py"), "--port", "0",
                                   "--bereit", bereit, "--releases", os.path.dirname(datei),
                                   "--protokoll", os.path.join(tmp, "server.jsonl")])
        try:
            while not (os.path.exists(bereit) and open(bereit).read().strip()):
                time.sleep(0.05)
            url = f"https://updates.dashboard.localhost:{open(bereit).read().strip()}/desktop/release.bin"
            ca = os.path.join(WURZEL, "demo", "tls", "zertifikat.pem")
            unsere, ihre, speicher = [], [], []
            for _ in range(5):
                t, m = messen([messer, "laden", url, ca])
                unsere.append(t)
                speicher.append(m)
                ihre.append(zeit(["curl", "-s", "--cacert", ca, "-o", "/dev/null", url]))
            v = statistics.median(unsere) / statistics.median(ihre)
            stau = os.path.join(os.path.dirname(messer), "ui-stau")
            if os.path.exists(stau) and (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
                manifest = url.replace("release.bin", "latest.json")
                with open(os.path.join(os.path.dirname(datei), "latest.json"), "w") as f:
                    f.write('{"version":"1.0.2","url":"https://x","signature":"s"}')
                werte = [float(subprocess.run([stau, url, manifest, ca], check=True, capture_output=True,
                                              text=True).stdout) for _ in range(3)]
                print(f"Längster Stillstand des UI-Threads während Prüfung und Download: "
                      f"{max(werte):.1f} ms (Läufe {', '.join(f'{w:.1f}' for w in werte)}; Ziel <= 50 ms)")
            print(f"Laden 100 MiB: unseres {statistics.median(unsere):.3f} s, curl {statistics.median(ihre):.3f} s, "
                  f"Verhältnis {v:.3f} (Ziel <= 1.1); Spitzenspeicher {max(speicher)} MiB "
                  f"(Ziel <= {100 + 40})")
        finally:
            server.terminate()
            server.wait()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
