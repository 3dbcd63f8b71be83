"""Zoom in the real window: the keys a browser has, the keypad and
Ctrl+wheel, each company's level kept across pages and restarts in
zoom.json, and a broken file that means 100 %."""
import json
import os
import subprocess
import time
import unittest
import urllib.parse

from pruefstand import BASIS, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
ACME = f"https://acme.{BASIS}"
BETA = f"https://beta.{BASIS}"


def zoom_seite(firma, weiter=""):
    return f"{firma}/?szenario=zoom:{urllib.parse.quote(weiter, safe='')}"


class Zoom(unittest.TestCase):
    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    @property
    def zoom_datei(self):
        return os.path.join(self.p.daten, "zoom.json")

    def breiten(self, host=None):
        return [e["breite"] for e in self.p.server_ereignisse("zoom")
                if host is None or e["host"] == host]

    def stufe(self, normal, anzahl, host=None):
        """The level the page reports as its `anzahl`-th width."""
        breite = warten(lambda: self.breiten(host)[anzahl - 1:], was=f"Breite {anzahl}")[0]
        return round(normal / breite, 2)

    def test_tasten_rad_und_gemerkt(self):
        self.p.firma_setzen(zoom_seite(ACME, zoom_seite(BETA, zoom_seite(ACME))))
        shell = self.p.starten()
        normal = warten(lambda: self.breiten(), was="Seite")[0]
        time.sleep(0.3)
        # The steps of a browser, with the main keys and the keypad.
        for n, (tasten, stufe) in enumerate([
                ("ctrl+plus", 1.1), ("ctrl+equal", 1.25), ("ctrl+KP_Add", 1.5),
                ("ctrl+minus", 1.25), ("ctrl+KP_Subtract", 1.1), ("ctrl+0", 1.0),
                ("ctrl+KP_Add", 1.1)], start=2):
            with self.subTest(tasten=tasten):
                self.p.tasten(tasten)
                self.assertEqual(self.stufe(normal, n), stufe)
        # Ctrl+wheel: up zooms in.
        fid = self.p.fenster()[0]
        subprocess.run(["xdotool", "mousemove", "--window", fid, "400", "400", "keydown", "ctrl",
                        "click", "4", "keyup", "ctrl"], check=True)
        self.assertEqual(self.stufe(normal, 9), 1.25)
        warten(lambda: os.path.exists(self.zoom_datei), was="zoom.json")
        with open(self.zoom_datei) as f:
            self.assertEqual(json.load(f), {ACME: 1.25})
        # Another company's page opens at its own level, and the first one's
        # again at the level it was left at.
        self.p.tasten("n")
        self.assertEqual(self.stufe(normal, 1, f"beta.{BASIS}"), 1.0)
        self.p.tasten("n")
        self.assertEqual(self.stufe(normal, 10, f"acme.{BASIS}"), 1.25)
        # And after a restart.
        self.assertEqual(self.p.schliessen(shell), 0)
        os.remove(self.p.server_protokoll)
        self.p.firma_setzen(zoom_seite(ACME))
        self.p.starten()
        self.assertEqual(self.stufe(normal, 1), 1.25)

    def test_kaputte_datei_heisst_100_prozent(self):
        for inhalt in (b"{kaputt", b'{"https://acme.dashboard.localhost": "gross"}',
                       b'{"https://acme.dashboard.localhost": 40}', b"\xef\xbb\xbf{}"):
            with self.subTest(inhalt=inhalt):
                os.makedirs(self.p.daten, exist_ok=True)
                with open(self.zoom_datei, "wb") as f:
                    f.write(inhalt)
                self.p.firma_setzen(zoom_seite(ACME))
                self.p.starten()
                normal = warten(lambda: self.breiten(), was="Seite")[0]
                time.sleep(0.3)
                self.p.tasten("ctrl+plus")
                self.assertEqual(self.stufe(normal, 2), 1.1)
                with open(self.zoom_datei) as f:
                    self.assertEqual(json.load(f), {ACME: 1.1})
                self.p.beenden()
                os.remove(self.p.server_protokoll)


if __name__ == "__main__":
    unittest.main()
