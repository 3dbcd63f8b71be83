"""The window opens where and how it was left."""
import json
import os
import subprocess
import time
import unittest

from pruefstand import Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))


class Geometrie(unittest.TestCase):
    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def datei(self):
        with open(self.p.geometrie_datei) as f:
            return json.load(f)

    def starten(self):
        shell = self.p.starten()
        self.p.fenster()
        time.sleep(1.2)
        return shell

    def test_erster_start_und_datei_beim_schliessen(self):
        shell = self.starten()
        g = self.p.geometrie()
        self.assertEqual((g["WIDTH"], g["HEIGHT"]), (1280, 800))
        self.assertFalse(os.path.exists(self.p.geometrie_datei))
        self.assertEqual(self.p.schliessen(shell), 0)
        d = self.datei()
        self.assertEqual(list(d), ["main"])
        self.assertEqual(list(d["main"]), ["width", "height", "x", "y", "prev_x", "prev_y",
                                           "maximized", "visible", "decorated", "fullscreen"])
        self.assertEqual((d["main"]["width"], d["main"]["height"]), (1280, 800))
        with open(self.p.geometrie_datei) as f:
            self.assertTrue(f.read().startswith('{\n  "main": {\n    "width": 1280,'))

    def platzieren(self, fid, breite, hoehe, x, y):
        """Resizes and moves the window as a user would; gives where it ended up."""
        subprocess.run(["xdotool", "windowsize", "--sync", fid, str(breite), str(hoehe)], check=True)
        subprocess.run(["xdotool", "windowmove", "--sync", fid, str(x), str(y)], check=True)
        time.sleep(0.5)
        return self.p.geometrie()

    def test_verschoben_und_vergroessert_kommt_dort_wieder(self):
        shell = self.starten()
        vorher = self.platzieren(self.p.fenster()[0], 1100, 750, 130, 90)
        self.p.schliessen(shell)
        self.starten()
        self.assertEqual(self.p.geometrie(), vorher)
        self.assertEqual((vorher["WIDTH"], vorher["HEIGHT"]), (1100, 750))

    def test_maximiert_geschlossen_oeffnet_maximiert(self):
        shell = self.starten()
        fid = self.p.fenster()[0]
        normal = self.platzieren(fid, 1050, 720, 200, 120)
        self.maximieren(fid, True)
        warten(lambda: self.p.geometrie()["WIDTH"] > 1500, was="maximiert")
        self.p.schliessen(shell)
        self.assertTrue(self.datei()["main"]["maximized"])

        self.starten()
        self.assertGreater(self.p.geometrie()["WIDTH"], 1500)
        self.maximieren(self.p.fenster()[0], False)
        warten(lambda: self.p.geometrie()["WIDTH"] < 1500, was="wieder normal")
        time.sleep(0.5)
        self.assertEqual(self.p.geometrie(), normal)

    def test_maximiert_minimiert_geschlossen_behaelt_den_normalen_ort(self):
        """The window manager moves a window while it maximizes and minimizes
        it; none of those moves may take the place it returns to."""
        for runde in range(4):
            with self.subTest(runde=runde):
                shell = self.starten()
                fid = self.p.fenster()[0]
                if runde == 0:
                    self.maximieren(fid, False)
                    normal = self.platzieren(fid, 1050, 720, 200, 120)
                    self.maximieren(fid, True)
                    warten(lambda: self.p.geometrie()["WIDTH"] > 1500, was="maximiert")
                subprocess.run(["xdotool", "windowminimize", "--sync", fid], check=True)
                subprocess.run(["wmctrl", "-i", "-c", fid], check=True)
                self.assertEqual(shell.wait(15), 0)
                d = self.datei()["main"]
                self.assertTrue(d["maximized"], d)
                # Where the window was moved to, as the toolkit counts it.
                self.assertEqual((d["prev_x"], d["prev_y"]), (200, 120), d)

        self.starten()
        self.maximieren(self.p.fenster()[0], False)
        warten(lambda: self.p.geometrie()["WIDTH"] < 1500, was="wieder normal")
        time.sleep(0.5)
        self.assertEqual(self.p.geometrie(), normal)

    def test_unsinnige_groessen_gelten_nicht(self):
        os.makedirs(self.p.daten, exist_ok=True)
        zustand = {"width": 4294967295, "height": 2147483648, "x": 10, "y": 10, "prev_x": 0,
                   "prev_y": 0, "maximized": False, "visible": True, "decorated": True,
                   "fullscreen": False}
        with open(self.p.geometrie_datei, "w") as f:
            json.dump({"main": zustand}, f)
        shell = self.starten()
        g = self.p.geometrie()
        self.assertEqual((g["WIDTH"], g["HEIGHT"]), (1280, 800))
        self.assertNotIn("CRITICAL", open(os.path.join(self.p.tmp, "shell-0.txt")).read())
        self.p.schliessen(shell)

    def maximieren(self, fid, an):
        subprocess.run(["wmctrl", "-i", "-r", fid, "-b",
                        ("add" if an else "remove") + ",maximized_vert,maximized_horz"], check=True)

    # --- fullscreen -----------------------------------------------------------
    BILDSCHIRM = (1600, 1000)

    def vollbild(self):
        g = self.p.geometrie()
        return (g["WIDTH"], g["HEIGHT"]) == self.BILDSCHIRM

    def seite_vollbild(self, anzahl):
        return warten(lambda: self.p.server_ereignisse("vollbild")[anzahl - 1:],
                      was=f"Vollbild-Ereignis {anzahl}")[0]["an"]

    def test_vollbild_einer_seite_wird_nicht_gespeichert(self):
        self.p.firma_setzen("https://acme.dashboard.localhost/?szenario=vollbild:")
        shell = self.starten()
        normal = self.platzieren(self.p.fenster()[0], 1100, 750, 130, 90)
        warten(lambda: self.p.server_ereignisse("szenario"), was="Szenario")
        # The page's fullscreen covers the monitor; Esc leaves it.
        self.p.tasten("v")
        self.assertTrue(self.seite_vollbild(1))
        warten(self.vollbild, was="Seite im Vollbild")
        self.p.tasten("Escape")
        self.assertFalse(self.seite_vollbild(2))
        warten(lambda: self.p.geometrie() == normal, was="zurück")
        # Closed while the page is fullscreen: the next start is not.
        self.p.tasten("v")
        self.assertTrue(self.seite_vollbild(3))
        warten(self.vollbild, was="Seite wieder im Vollbild")
        self.assertEqual(self.p.schliessen(shell), 0)
        d = self.datei()["main"]
        self.assertEqual((d["fullscreen"], d["width"], d["height"]), (False, 1100, 750), d)
        self.starten()
        self.assertEqual(self.p.geometrie(), normal)

    def test_f11_und_ein_gespeichertes_vollbild_lassen_sich_verlassen(self):
        shell = self.starten()
        normal = self.platzieren(self.p.fenster()[0], 1100, 750, 130, 90)
        self.p.tasten("F11")
        warten(self.vollbild, was="F11 hinein")
        self.p.tasten("F11")
        warten(lambda: self.p.geometrie() == normal, was="F11 hinaus")
        # Closed in its own fullscreen: it opens so, with its normal size kept.
        self.p.tasten("F11")
        warten(self.vollbild, was="F11 wieder hinein")
        self.assertEqual(self.p.schliessen(shell), 0)
        d = self.datei()["main"]
        self.assertEqual((d["fullscreen"], d["width"], d["height"]), (True, 1100, 750))
        for taste in ("F11", "Escape"):
            with self.subTest(taste=taste):
                shell = self.starten()
                warten(self.vollbild, was="im Vollbild geöffnet")
                self.p.tasten(taste)
                warten(lambda: self.p.geometrie() == normal, was=f"{taste} hinaus")
                self.p.tasten("F11")
                warten(self.vollbild, was="F11 hinein")
                self.assertEqual(self.p.schliessen(shell), 0)
        # Written by hand, with no size of its own to go back to.
        with open(self.p.geometrie_datei, "w") as f:
            json.dump({"main": {"width": 0, "height": 0, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
                                "maximized": False, "visible": True, "decorated": True,
                                "fullscreen": True}}, f)
        shell = self.starten()
        warten(self.vollbild, was="von Hand im Vollbild")
        self.p.tasten("Escape")
        warten(lambda: not self.vollbild(), was="Esc hinaus")
        g = self.p.geometrie()
        self.assertEqual((g["WIDTH"], g["HEIGHT"]), (1280, 800))

    def test_kaputte_datei_wird_beim_schliessen_ersetzt(self):
        os.makedirs(self.p.daten, exist_ok=True)
        with open(self.p.geometrie_datei, "w") as f:
            f.write('{"main": {"width": "breit"}}')
        shell = self.starten()
        g = self.p.geometrie()
        self.assertEqual((g["WIDTH"], g["HEIGHT"]), (1280, 800))
        self.p.schliessen(shell)
        self.assertEqual(self.datei()["main"]["width"], 1280)

    def test_gespeicherte_position_ausserhalb_wird_nicht_angewandt(self):
        os.makedirs(self.p.daten, exist_ok=True)
        zustand = {"width": 1111, "height": 777, "x": 5000, "y": 4000, "prev_x": 0, "prev_y": 0,
                   "maximized": False, "visible": True, "decorated": True, "fullscreen": False}
        with open(self.p.geometrie_datei, "w") as f:
            json.dump({"main": zustand}, f)
        self.starten()
        g = self.p.geometrie()
        self.assertEqual((g["WIDTH"], g["HEIGHT"]), (1111, 777))
        self.assertLess(g["X"], 1600)
        self.assertLess(g["Y"], 1000)


if __name__ == "__main__":
    unittest.main()
