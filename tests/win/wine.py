"""What the wine tests share: a fresh wineserver (one started without a
display keeps a display-less desktop, on which no window can be made), and
paths between the two worlds."""
import os
import subprocess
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
