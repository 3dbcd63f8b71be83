"""The geometry store on Windows, on a plain window under wine: the file
after a move and a resize, a window closed maximized opens maximized and
returns to its last normal place, and a place on no present monitor is not
applied while the size is."""
import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from wine import wine_pfad, wineserver_neu

PROBE = os.environ["ORVEL_PROBE"]


class Geometrie(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wineserver_neu()

    def setUp(self):
        self.ordner = tempfile.TemporaryDirectory()
        self.addCleanup(self.ordner.cleanup)
        self.datei = Path(self.ordner.name, ".window-state.json")

    def fenster(self, *schritte):
        p = subprocess.run(["wine", PROBE, "geometrie", wine_pfad(self.ordner.name),
                            *schritte], capture_output=True, timeout=120)
        self.assertEqual(p.returncode, 0)
        return json.loads(p.stdout.decode("utf-8"))

    def test_maximiert_geschlossen_kommt_maximiert_und_kehrt_zurueck(self):
        self.assertEqual(self.fenster("bewegen", "100", "120", "innen", "900", "600"),
                         {"maximiert": False, "sichtbar": True, "x": 100, "y": 120,
                          "breite": 900, "hoehe": 600})
        eintrag = json.loads(self.datei.read_text())["main"]
        self.assertEqual((eintrag["x"], eintrag["y"], eintrag["width"], eintrag["height"]),
                         (100, 120, 900, 600))
        self.assertEqual(list(eintrag), ["width", "height", "x", "y", "prev_x", "prev_y",
                                         "maximized", "visible", "decorated", "fullscreen"])

        self.assertTrue(self.fenster("maximieren")["maximiert"])
        eintrag = json.loads(self.datei.read_text())["main"]
        self.assertTrue(eintrag["maximized"])
        self.assertEqual((eintrag["prev_x"], eintrag["prev_y"], eintrag["width"]), (100, 120, 900))

        zurueck = self.fenster("wiederherstellen")
        self.assertEqual((zurueck["x"], zurueck["y"], zurueck["breite"], zurueck["hoehe"]),
                         (100, 120, 900, 600))

    def test_ort_ohne_monitor_wird_nicht_angewandt_die_groesse_schon(self):
        self.datei.write_text(json.dumps({"main": {
            "width": 800, "height": 500, "x": 5000, "y": 5000, "prev_x": 0, "prev_y": 0,
            "maximized": False, "visible": True, "decorated": True, "fullscreen": False}}))
        f = self.fenster()
        self.assertLess(f["x"], 1280)
        self.assertEqual((f["breite"], f["hoehe"]), (800, 500))


if __name__ == "__main__":
    unittest.main()
