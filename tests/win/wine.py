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
