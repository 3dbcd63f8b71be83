#!/usr/bin/env python3
"""The updater against the tools it stands beside, side by side in one run:
11 interleaved pairs each (the order rotated every pair), median and range of
each side and of the per-pair ratios.

  xvfb-run -a bench/updater.py build/release/bench/updater-messen

- verifying a 100 MiB release from disk: ours / `minisign -Vm` (goal <= 1.0);
- downloading 100 MiB from the loopback release server into a file, with and
  without Content-Length: ours / `curl -o <file>` (goal <= 1.0), and how far
  our peak memory rises during the download (goal <= 16 MiB, whatever the
  size);
- the update check's manifest request and that download through a CONNECT
  proxy on loopback (the test's recording one) / direct: what the route
  through the user's proxy costs (goal <= 1.5, the proxy's own relaying
  included);
- the UI thread's longest stall while a check and that download run, with
  the shell's progress texts (goal <= 30 ms; needs a display)."""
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
PAARE = 11


def zeit(befehl):
    anfang = time.perf_counter()
    subprocess.run(befehl, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - anfang


def messen(befehl):
    r = subprocess.run(befehl, check=True, capture_output=True, text=True).stdout.split()
    assert r[0] == "ok", r
    return float(r[1]), int(r[3])


def messen_mit(befehl, env):
    r = subprocess.run(befehl, check=True, capture_output=True, text=True, env=env).stdout.split()
    assert r[0] == "ok", r
    return float(r[1]), int(r[3])


def url_ohne_port(url):
    """Through the proxy the release host is named as users name it; the
    proxy forwards to the loopback server."""
    schema, rest = url.split("://", 1)
    host, pfad = rest.split("/", 1)
    return f"{schema}://{host.split(':')[0]}/{pfad}"


def paare(unser, ihr):
    """Runs both PAARE times, alternating which goes first."""
    unsere, ihre, extra = [], [], []
    for i in range(PAARE):
        if i % 2:
            t_ihr = ihr()
            t, e = unser()
        else:
            t, e = unser()
            t_ihr = ihr()
        unsere.append(t)
        ihre.append(t_ihr)
        extra.append(e)
    return unsere, ihre, extra


def bericht(was, unsere, ihre, gegen, ziel):
    verh = [u / i for u, i in zip(unsere, ihre)]
    print(f"{was}: unseres {statistics.median(unsere):.3f} s ({min(unsere):.3f}–{max(unsere):.3f}), "
          f"{gegen} {statistics.median(ihre):.3f} s ({min(ihre):.3f}–{max(ihre):.3f}), "
          f"Verhältnis {statistics.median(verh):.3f} ({min(verh):.3f}–{max(verh):.3f}; Ziel <= {ziel})")


def main():
    messer = os.path.abspath(sys.argv[1])
    tmp = tempfile.mkdtemp()
    try:
        datei = os.path.join(tmp, "releases", "release.bin")
        os.makedirs(os.path.dirname(datei))
        with open(datei, "wb") as f:
            for _ in range(100):
                f.write(os.urandom(MIB))
        pub, sec = os.path.join(tmp, "k.pub"), os.path.join(tmp, "k.key")
        subprocess.run(["minisign", "-G", "-W", "-p", pub, "-s", sec], check=True, stdout=subprocess.DEVNULL)
        sig = datei + ".minisig"
        subprocess.run(["minisign", "-S", "-s", sec, "-m", datei, "-x", sig, "-t", "version:1.0.2"],
                       check=True, stdout=subprocess.DEVNULL)
        for quelle in (pub, sig):
            with open(quelle, "rb") as f, open(quelle + ".b64", "w") as g:
                g.write(base64.b64encode(f.read()).decode())

        unsere, ihre, _ = paare(
            lambda: messen([messer, "pruefen", datei, sig + ".b64", pub + ".b64", "1.0.2"]),
            lambda: zeit(["minisign", "-Vm", datei, "-p", pub, "-x", sig, "-q"]))
        bericht("Prüfen 100 MiB von der Platte", unsere, ihre, "minisign -Vm", "1.0")

        bereit = os.path.join(tmp, "port")
        server = subprocess.Popen([sys.executable, os.path.join(WURZEL, "demo", "server.py"), "--port", "0",
                                   "--bereit", bereit, "--releases", os.path.dirname(datei),
                                   "--protokoll", os.path.join(tmp, "server.jsonl")])
        try:
            while not (os.path.exists(bereit) and open(bereit).read().strip()):
                time.sleep(0.05)
            basis = f"https://updates.dashboard.localhost:{open(bereit).read().strip()}/desktop/release.bin"
            ca = os.path.join(WURZEL, "demo", "tls", "zertifikat.pem")
            ziel = os.path.join(tmp, "ziel", "orvel-desktop")
            os.makedirs(os.path.dirname(ziel))
            for art, url in (("mit Content-Length", basis), ("ohne Content-Length", basis + "?chunked=1")):
                unsere, ihre, wachstum = paare(
                    lambda: messen([messer, "laden", url, ca, ziel]),
                    lambda: zeit(["curl", "-s", "--cacert", ca, "-o", ziel + ".curl", url]))
                bericht(f"Laden 100 MiB {art}", unsere, ihre, "curl -o", "1.0")
                print(f"  Speicherzuwachs beim Laden: Median {statistics.median(wachstum)} MiB, "
                      f"höchstens {max(wachstum)} MiB (Ziel <= 16 MiB)")
            manifest = basis.replace("release.bin", "latest.json")
            with open(os.path.join(os.path.dirname(datei), "latest.json"), "w") as f:
                f.write('{"version":"1.0.2","url":"https://x","signature":"s"}')
            sys.path.insert(0, os.path.join(WURZEL, "tests"))
            from aufnahme_proxy import Proxy
            proxy = Proxy(int(basis.split(":")[2].split("/")[0]))
            try:
                durch = dict(os.environ, ORVEL_BENCH_PROXY=f"http://127.0.0.1:{proxy.port}")
                for was, url in (("Prüfung (Manifest)", manifest), ("Laden 100 MiB", basis)):
                    unsere, ihre, _ = paare(
                        lambda: messen_mit([messer, "laden", url_ohne_port(url), ca, ziel], durch),
                        lambda: messen([messer, "laden", url, ca, ziel])[0])
                    bericht(f"{was} durch den Proxy", unsere, ihre, "direkt", "1.5")
            finally:
                proxy.ende()
            stau = os.path.join(os.path.dirname(messer), "ui-stau")
            if os.path.exists(stau) and (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
                werte = [float(subprocess.run([stau, basis, manifest, ca], check=True, capture_output=True,
                                              text=True).stdout) for _ in range(20)]
                print(f"Längster Stillstand des UI-Threads während Prüfung und Download (20 Läufe): "
                      f"Median {statistics.median(werte):.1f} ms, höchstens {max(werte):.1f} ms (Ziel <= 30 ms)")
        finally:
            server.terminate()
            server.wait()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
