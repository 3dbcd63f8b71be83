"""A screen smaller than the window's usual smallest size (1024 × 600, run
on such a display): the whole window, its bottom included, stays on the
screen, whether it opens for the first time or from a saved larger size."""
import json
import os
import subprocess
import time
import unittest

from pruefstand import Pruefstand

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))


def bildschirm():
    r = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, check=True)
    return tuple(int(x) for x in r.stdout.split())


def rahmen(fid):
    """The window's frame as the window manager drew it: x, y, width, height."""
    r = subprocess.run(["xwininfo", "-id", fid], capture_output=True, text=True, check=True)
    werte = dict(z.strip().split(":", 1) for z in r.stdout.splitlines() if ":" in z)
    r = subprocess.run(["xprop", "-id", fid, "_NET_FRAME_EXTENTS"], capture_output=True,
                       text=True, check=True)
    links, rechts, oben, unten = (int(x) for x in r.stdout.split("=")[1].split(","))
    x, y = int(werte["Absolute upper-left X"]), int(werte["Absolute upper-left Y"])
    b, h = int(werte["Width"]), int(werte["Height"])
    return x - links, y - oben, b + links + rechts, h + oben + unten


class KleinerBildschirm(unittest.TestCase):
    def setUp(self):
        self.assertEqual(bildschirm(), (1024, 600), "im Lauf mit -screen 0 1024x600x24")
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def ganz_sichtbar(self):
        fid = self.p.fenster()[0]
        time.sleep(1.5)  # past the first placement
        x, y, b, h = rahmen(fid)
        self.assertGreaterEqual(x, 0)
        self.assertGreaterEqual(y, 0)
        self.assertLessEqual(x + b, 1024, (x, y, b, h))
        self.assertLessEqual(y + h, 600, (x, y, b, h))
        return fid

    def test_erster_start(self):
        self.p.starten()
        self.ganz_sichtbar()

    def test_gespeicherte_groesse_groesser_als_der_bildschirm(self):
        os.makedirs(self.p.daten, exist_ok=True)
        with open(self.p.geometrie_datei, "w") as f:
            json.dump({"main": {"width": 1400, "height": 900, "x": 0, "y": 0, "prev_x": 0,
                                "prev_y": 0, "maximized": False, "visible": True,
                                "decorated": True, "fullscreen": False}}, f)
        shell = self.p.starten()
        self.ganz_sichtbar()
        # What is kept is what the user saw.
        self.assertEqual(self.p.schliessen(shell), 0)
        with open(self.p.geometrie_datei) as f:
            z = json.load(f)["main"]
        self.assertEqual((z["width"], z["height"]), (1022, 575))

if __name__ == "__main__":
    unittest.main()
