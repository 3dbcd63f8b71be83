"""A day's work as in a browser tab, in the real window: back and forward
with the keys and the mouse, spelling in a form's field, the engine's menus
without the developer tools outside the demo."""
import os
import subprocess
import time
import unittest

from pruefstand import BASIS, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
ACME = f"https://acme.{BASIS}"


class Tagesarbeit(unittest.TestCase):
    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def fertig(self, url):
        warten(lambda: self.p.zuletzt_fertig() == url, was=f"{url} geladen")

    def test_zurueck_und_vor(self):
        erste = f"{ACME}/?szenario=einmal-ort:/seite2"
        zweite = f"{ACME}/seite2"
        self.p.firma_setzen(erste)
        self.p.starten()
        self.fertig(zweite)
        fid = self.p.fenster()[0]
        for schritt, ziel in [(("key", "alt+Left"), erste), (("key", "alt+Right"), zweite),
                              (("click", "8"), erste), (("click", "9"), zweite)]:
            with self.subTest(schritt=schritt):
                time.sleep(0.5)
                if schritt[0] == "key":
                    self.p.tasten(schritt[1])
                else:
                    subprocess.run(["xdotool", "mousemove", "--window", fid, "600", "500",
                                    "click", schritt[1]], check=True)
                self.fertig(ziel)
        # Every step went past the guard.
        self.assertEqual(self.p.log_zeilen().count(f"navigation {erste}"), 3)

    def rote_punkte(self, bild):
        """Pixels of the spell checker's red underline in the screenshot."""
        r = subprocess.run(["convert", bild, "-fx", "(r>0.7 && g<0.35 && b<0.35) ? 1 : 0",
                            "-format", "%[fx:mean*w*h]", "info:"],
                           capture_output=True, text=True, check=True)
        return float(r.stdout)

    def test_rechtschreibung_im_feld(self):
        self.p.firma_setzen(f"{ACME}/?szenario=feld:")
        self.p.starten()
        warten(lambda: self.p.server_ereignisse("szenario"), was="Feld")
        time.sleep(0.5)
        self.p.tippen("Gute Arbeit ")
        warten(lambda: self.p.server_ereignisse("feld"), was="getippt")
        time.sleep(0.8)
        ohne = self.rote_punkte(self.p.bildschirmfoto(os.path.join(self.p.tmp, "ohne.png")))
        self.p.tippen("Fehlerrr Tippfeler ")
        time.sleep(1.5)
        mit = self.rote_punkte(self.p.bildschirmfoto(os.path.join(self.p.tmp, "mit.png")))
        self.assertEqual(ohne, 0)
        self.assertGreater(mit, 20, "keine Unterstreichung")


if __name__ == "__main__":
    unittest.main()
