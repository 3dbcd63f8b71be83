"""Downloads from the dashboard land in the Download folder under a free
name, with a side message in the page."""
import os
import time
import unittest
import urllib.parse

from pruefstand import BASIS, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
FIRMA = f"https://acme.{BASIS}"


class Downloads(unittest.TestCase):
    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def vorhanden(self, name, inhalt=b"alt"):
        with open(os.path.join(self.p.downloads, name), "wb") as f:
            f.write(inhalt)

    def laden(self, pfad):
        """Starts the shell on a page that follows `pfad`; gives the log line
        and the side message of the finished download."""
        szenario = urllib.parse.quote("ort:" + pfad, safe="")
        self.p.firma_setzen(f"{FIRMA}/?szenario={szenario}")
        self.p.starten()
        zeile = warten(lambda: [z for z in self.p.log_zeilen() if z.startswith("download ")],
                       zeit=20, was="Download beendet")[0]
        feed = warten(lambda: self.p.server_ereignisse("feed"), was="Meldung")[0]["detail"]
        return zeile, feed

    def inhalt(self, name):
        with open(os.path.join(self.p.downloads, name), "rb") as f:
            return f.read()

    def test_belegte_namen_werden_weitergezaehlt(self):
        self.vorhanden("bericht.pdf")
        self.vorhanden("bericht (2).pdf")
        zeile, feed = self.laden("/download/bericht.pdf")
        self.assertEqual(zeile, "download ok bericht (3).pdf")
        self.assertEqual(feed, {"title": "Datei gespeichert", "detail": "bericht (3).pdf",
                                "hint": "Liegt im Download-Ordner", "tone": "ok"})
        self.assertTrue(self.inhalt("bericht (3).pdf").startswith(b"%PDF-1.4"))
        self.assertEqual(self.inhalt("bericht.pdf"), b"alt")

    def test_ordner_mit_dem_namen_zaehlt_als_belegt(self):
        os.mkdir(os.path.join(self.p.downloads, "export.csv"))
        zeile, _ = self.laden("/download/export.csv")
        self.assertEqual(zeile, "download ok export (2).csv")

    def test_leerraum_am_rand_faellt_weg(self):
        zeile, _ = self.laden("/download/" + urllib.parse.quote("  Übersicht März.pdf \t"))
        self.assertEqual(zeile, "download ok Übersicht März.pdf")
        self.assertTrue(os.path.isfile(os.path.join(self.p.downloads, "Übersicht März.pdf")))

    def test_punktnamen_bleiben_im_download_ordner(self):
        def dateien_im_home():
            return {n for n in os.listdir(self.p.home) if os.path.isfile(os.path.join(self.p.home, n))}
        vorher = dateien_im_home()
        zeile, _ = self.laden("/download/datei?name=..")
        self.assertEqual(dateien_im_home(), vorher)
        neu = os.listdir(self.p.downloads)
        self.assertEqual(len(neu), 1)
        self.assertEqual(zeile, "download ok " + neu[0])
        self.assertNotIn(neu[0], (".", ".."))

    def test_fehlender_ordner_und_ueberlanger_name(self):
        os.rmdir(self.p.downloads)
        name = "Jahresabschluss " + "ä" * 118 + ".pdf"  # 256 bytes: too long to save as it is
        zeile, _ = self.laden("/download/" + urllib.parse.quote(name))
        self.assertTrue(zeile.startswith("download ok Jahresabschluss ä"), zeile)
        gespeichert = zeile[len("download ok "):]
        self.assertTrue(gespeichert.endswith("ä.pdf"), gespeichert)
        self.assertLess(len(gespeichert.encode()), 255 - len(".wkdownload"))
        self.assertTrue(self.inhalt(gespeichert).startswith(b"%PDF-1.4"))

    def test_abgebrochener_download_loescht_nichts(self):
        self.vorhanden("bericht.pdf")
        zeile, feed = self.laden("/download/bericht.pdf?abbruch=1")
        self.assertTrue(zeile.startswith("download fehler "), zeile)
        self.assertEqual(feed["title"], "Download abgebrochen")
        self.assertEqual(feed["hint"], "Bitte erneut versuchen")
        time.sleep(0.5)
        self.assertEqual(self.inhalt("bericht.pdf"), b"alt")


if __name__ == "__main__":
    unittest.main()
