"""What the wine tests share: a fresh wineserver (one started without a
display keeps a display-less desktop, on which no window can be made), and
paths between the two worlds."""
import os
import subprocess
import sys
import time
from pathlib import Path


def wineserver_neu():
    subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], stderr=subprocess.DEVNULL)


def wine_pfad(pfad):
    """A Unix path as wine's Z: drive shows it."""
    return "Z:" + str(pfad).replace("/", "\\")


def nutzer_ordner():
    """The prefix's folder of this user (C:\\users\\<name>)."""
    return Path(os.environ["WINEPREFIX"], "drive_c", "users", os.environ.get("USER", "root"))


def release_server(test, releases):
    """The demo release server with `releases` as its release folder,
    ended after `test`; gives its port."""
    wurzel = Path(__file__).resolve().parents[2]
    bereit = releases / ".port"
    server = subprocess.Popen(
        [sys.executable, str(wurzel / "demo" / "server.py"), "--port", "0", "--bereit",
         str(bereit), "--releases", str(releases)],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    test.addCleanup(server.wait)
    test.addCleanup(server.terminate)
    ende = time.time() + 30
    while not (bereit.exists() and bereit.read_text().strip()):
        test.assertLess(time.time(), ende, "Demo-Server startet nicht")
        time.sleep(0.1)
    return int(bereit.read_text())


def reg_loeschen(schluessel, wert=None):
    """Removes a registry key, or one of its values, and makes sure it is
    gone. A wine call can fail with nobody reading its answer (one that
    meets a server on its way out loses its connection); a cleanup whose
    delete did not take once left the setup program's entry to the next
    suite, which then counted two installations. Only reg's own "Unable to
    find" counts as gone; any other answer is tried again."""
    welcher = ["/v", wert] if wert else []
    for _ in range(5):
        subprocess.run(["wine", "reg", "delete", schluessel, *welcher, "/f"], capture_output=True,
                       timeout=60)
        r = subprocess.run(["wine", "reg", "query", schluessel, *welcher], capture_output=True,
                           timeout=60)
        if r.returncode != 0 and b"Unable to find" in r.stdout + r.stderr:
            return
        time.sleep(1)
    raise AssertionError(f"{schluessel}{' ' + wert if wert else ''} bleibt: " +
                         (r.stdout + r.stderr).decode("utf-8", "replace")[-500:])


LAUFZEIT = r"HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"


def laufzeit(test, version="131.0.2903.40"):
    """The WebView2 Runtime as its per-user install registers itself (its
    version as "pv"), for `test`; None removes it. The installers refuse a
    machine without it."""
    if version is None:
        reg_loeschen(LAUFZEIT)
        return
    subprocess.run(["wine", "reg", "add", LAUFZEIT, "/v", "pv", "/t", "REG_SZ", "/d", version, "/f"],
                   capture_output=True, timeout=60, check=True)
    test.addCleanup(reg_loeschen, LAUFZEIT)


def signiert(pfad):
    """Whether `pfad` carries an Authenticode signature that holds against
    the build's code-signing CA (ORVEL_SIGNATUR_CA); the verifier's words."""
    r = subprocess.run(["osslsigncode", "verify", "-CAfile", os.environ["ORVEL_SIGNATUR_CA"], "-in",
                        str(pfad)], capture_output=True, text=True, timeout=60)
    return r.returncode == 0 and "Succeeded" in r.stdout, r.stdout[-1500:] + r.stderr[-500:]
