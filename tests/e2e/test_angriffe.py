"""A foreign frame inside a dashboard page tries to take over the window:
with one click of the user (a gesture the page may use) it opens or targets
documents of its own, or, on a timer, it fetches a file. The window must go
on showing the dashboard page, log only what the main frame did, and save
nothing."""
import os
import subprocess
import time
import unittest

from pruefstand import BASIS, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
FIRMA = f"https://acme.{BASIS}"
START = "orvel://localhost/index.html"

# art, log lines that must appear beside the window's own
ANGRIFFE = [
    ("open-data", []),
    ("blank-data", []),
    ("open-blob", []),
    ("blank-blob", []),
    ("open-leer", []),
    ("open-about", []),
    ("top-blob", ["navigation blockiert blob:https://karte.fremd.localhost/"]),
    ("top-data", []),
    ("download", ["download fehler Rechnung.pdf.desktop"]),
]


class Angriffe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.p = Pruefstand(PROGRAMM)

    @classmethod
    def tearDownClass(cls):
        cls.p.aufraeumen()

    def klicken(self):
        fid = self.p.fenster()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", fid], capture_output=True)
        subprocess.run(["xdotool", "mousemove", "--window", fid, "640", "400", "click", "1"],
                       check=True)

    def test_tabelle(self):
        p = self.p
        for art, zeilen in ANGRIFFE:
            with self.subTest(art=art):
                seite = f"{FIRMA}/angriff?art={art}"
                log_vorher = p.starten_auf(seite)
                try:
                    self.spielen(art, seite, zeilen, log_vorher)
                finally:
                    p.beenden()

    def spielen(self, art, seite, zeilen, log_vorher):
        p = self.p
        warten(lambda: p.server_ereignisse("boeser-rahmen"), was="Rahmen geladen")
        warten(lambda: p.zuletzt_fertig() == seite, was="Seite fertig")
        if art == "download":
            warten(lambda: any(z.startswith("download ") for z in p.log_zeilen()[log_vorher:]),
                   was="Download entschieden")
        else:
            self.klicken()
            warten(lambda: p.server_ereignisse("angriff"), was="Klick im Rahmen")
        time.sleep(1.5)  # room for anything that should not happen
        log = p.log_zeilen()[log_vorher:]

        # Exactly the window's own navigations and loads: the start page,
        # then the dashboard page; no line for either iframe.
        eigene = [z for z in log if z.startswith(("navigation ", "seite "))
                  and not z.startswith("navigation blockiert ")]
        self.assertEqual(eigene, [f"navigation {START}", f"seite start {START}",
                                  f"seite fertig {START}", f"navigation {seite}",
                                  f"seite start {seite}", f"seite fertig {seite}"], log)
        for zeile in zeilen:
            self.assertTrue(any(z.startswith(zeile) for z in log), (zeile, log))
        self.assertNotIn("navigation blockiert ", log)
        self.assertEqual(p.server_ereignisse("fremd-geladen"), [])
        self.assertEqual(p.geoeffnet(), [])
        self.assertEqual(os.listdir(p.downloads), [])
        # The page is still there, alive, long after the attempt.
        nach = max(e["zeit"] for e in p.server_ereignisse()
                   if e.get("ereignis") in ("angriff", "boeser-rahmen"))
        self.assertTrue([e for e in p.server_ereignisse("noch-da") if e["zeit"] > nach + 1],
                        "die Seite ist nicht mehr da")


if __name__ == "__main__":
    unittest.main()
