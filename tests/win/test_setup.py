"""The setup program under wine: a per-user install with shortcut and
Uninstall entry, the update switches (/P /UPDATE /R /ARGS), and an
uninstaller that leaves the user's data."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from wine import laufzeit, nutzer_ordner, reg_loeschen, signiert, wine_pfad, wineserver_neu

SETUP = os.environ["ORVEL_SETUP"]
PROBE = os.environ["ORVEL_PROBE"]
ATTRAPPE_SETUP = os.environ["ORVEL_ATTRAPPE_SETUP"]
ATTRAPPE_PROGRAMM = os.environ["ORVEL_SETUP_ATTRAPPE"]
NUTZER = nutzer_ordner()
ORDNER = NUTZER / "AppData" / "Local" / "Programs" / "Orvel Dashboard"
VERKNUEPFUNG = (NUTZER / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu"
                / "Programs" / "Orvel Dashboard.lnk")
FIRMA = NUTZER / "AppData" / "Roaming" / "de.orvel.dashboard" / "firma.json"
SCHLUESSEL = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\de.orvel.dashboard"


def wine(*args, **kw):
    return subprocess.run(["wine", *args], capture_output=True, timeout=180, **kw)


def eintrag(wert):
    p = wine("reg", "query", SCHLUESSEL, "/v", wert)
    if p.returncode != 0:
        return None
    zeile = [z for z in p.stdout.decode("utf-8", "replace").splitlines() if wert in z]
    return zeile[0].split(None, 2)[2].strip() if zeile else None


def warten(bedingung, was, zeit=60):
    ende = time.time() + zeit
    while not bedingung():
        if time.time() > ende:
            raise AssertionError(was)
        time.sleep(0.2)


class Setup(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wineserver_neu()

    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="orvel-setup-"))
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.addCleanup(self.entfernen)
        laufzeit(self)

    def entfernen(self):
        shutil.rmtree(ORDNER, True)
        VERKNUEPFUNG.unlink(missing_ok=True)
        shutil.rmtree(FIRMA.parent, True)
        # Last: an entry that stays fails the test, and the files are gone by then.
        reg_loeschen(SCHLUESSEL)

    def test_installieren_und_entfernen(self):
        self.assertEqual(wine(SETUP, "/S").returncode, 0)
        for datei in ("orvel-desktop.exe", "WebView2Loader.dll", "uninstall.exe"):
            self.assertTrue((ORDNER / datei).is_file(), datei)
        self.assertTrue(VERKNUEPFUNG.is_file())
        self.assertEqual(eintrag("DisplayName"), "Orvel Dashboard")
        self.assertEqual(eintrag("DisplayVersion"), "1.0.1")
        self.assertIn("uninstall.exe", eintrag("UninstallString"))

        FIRMA.parent.mkdir(parents=True, exist_ok=True)
        FIRMA.write_text('{\n  "url": "https://acme.dashboard.localhost"\n}')
        # The uninstaller copies itself away and returns at once.
        self.assertEqual(wine(str(ORDNER / "uninstall.exe"), "/S").returncode, 0)
        warten(lambda: not (ORDNER / "orvel-desktop.exe").exists(), "Programm bleibt")
        warten(lambda: eintrag("DisplayName") is None, "Eintrag bleibt")
        self.assertFalse(VERKNUEPFUNG.exists())
        self.assertTrue(FIRMA.is_file(), "die Daten des Nutzers bleiben")

    def test_ohne_webview2_runtime_installiert_es_nichts(self):
        for pv in (None, "0.0.0.0"):
            with self.subTest(pv=pv):
                laufzeit(self, pv)
                p = wine(SETUP, "/S")
                self.assertEqual(p.returncode, 3)
                meldung = [z for z in p.stderr.decode("utf-8", "replace").splitlines()
                           if "WebView2" in z]
                self.assertEqual(meldung, ["Orvel Dashboard braucht die Microsoft Edge WebView2 Runtime, "
                                           "die auf diesem Computer fehlt. Sie ist kostenlos bei Microsoft "
                                           "erhältlich: https://developer.microsoft.com/microsoft-edge/"
                                           "webview2/ (Evergreen Bootstrapper). Bitte installieren Sie sie "
                                           "und starten Sie danach die Installation erneut."])
                self.assertFalse(ORDNER.exists())
                self.assertIsNone(eintrag("DisplayName"))
        # The update path's passive run is refused the same way.
        self.assertEqual(wine(SETUP, "/P", "/UPDATE", "/S").returncode, 3)

    @unittest.skipUnless(os.environ.get("ORVEL_SIGNATUR_CA"), "ohne Code-Signatur gebaut")
    def test_setup_programm_deinstallation_und_programm_sind_signiert(self):
        self.assertEqual(wine(SETUP, "/S").returncode, 0)
        for datei in (Path(SETUP), ORDNER / "orvel-desktop.exe", ORDNER / "uninstall.exe"):
            with self.subTest(datei=datei.name):
                ok, text = signiert(datei)
                self.assertTrue(ok, text)
                # One byte changed anywhere, and the signature no longer holds.
                kaputt = self.tmp / ("kaputt-" + datei.name)
                daten = bytearray(datei.read_bytes())
                daten[len(daten) // 2] ^= 1
                kaputt.write_bytes(daten)
                self.assertFalse(signiert(kaputt)[0])

    def test_update_startet_das_programm_mit_genau_den_argumenten(self):
        self.assertEqual(wine(SETUP, "/S").returncode, 0)
        FIRMA.parent.mkdir(parents=True, exist_ok=True)
        FIRMA.write_text("gemerkt")
        protokoll = self.tmp / "start.jsonl"
        env = dict(os.environ, ORVEL_SETUP_PROTOKOLL=wine_pfad(protokoll))
        p = wine(ATTRAPPE_SETUP, "/P", "/UPDATE", "/R", "/ARGS", "a", "b c", "/S", "ä", env=env)
        self.assertEqual(p.returncode, 0)
        warten(protokoll.exists, "kein Start nach /R")
        time.sleep(0.5)
        [start] = [json.loads(z) for z in protokoll.read_text("utf-8").splitlines()]
        self.assertTrue(start["programm"].endswith(r"\Programs\Orvel Dashboard\orvel-desktop.exe"),
                        start)
        # Everything after /ARGS is the program's, even what looks like a switch.
        self.assertEqual(start["argumente"][1:], ["a", "b c", "/S", "ä"])
        self.assertEqual(FIRMA.read_text(), "gemerkt")
        self.assertEqual(eintrag("DisplayVersion"), "1.0.1")

    def test_update_ohne_r_startet_nichts(self):
        protokoll = self.tmp / "start.jsonl"
        env = dict(os.environ, ORVEL_SETUP_PROTOKOLL=wine_pfad(protokoll))
        self.assertEqual(wine(ATTRAPPE_SETUP, "/S", "/UPDATE", env=env).returncode, 0)
        self.assertTrue((ORDNER / "orvel-desktop.exe").is_file())
        # The shortcut is refreshed on every run.
        self.assertTrue(VERKNUEPFUNG.exists())
        time.sleep(2)
        self.assertFalse(protokoll.exists())

    def test_update_geht_in_den_gewaehlten_ordner(self):
        gewaehlt = NUTZER / "Orvel Wahl"
        self.addCleanup(shutil.rmtree, gewaehlt, True)
        # /D= last and unquoted: two shell words.
        self.assertEqual(wine(SETUP, "/S", "/D=C:\\users\\" + NUTZER.name + "\\Orvel", "Wahl")
                         .returncode, 0)
        self.assertTrue((gewaehlt / "orvel-desktop.exe").is_file())
        VERKNUEPFUNG.unlink()
        self.assertEqual(wine(ATTRAPPE_SETUP, "/S", "/P", "/UPDATE").returncode, 0)
        self.assertFalse(ORDNER.exists(), "das Update landet im Standardordner")
        self.assertEqual((gewaehlt / "orvel-desktop.exe").read_bytes(),
                         Path(ATTRAPPE_PROGRAMM).read_bytes())
        self.assertTrue(VERKNUEPFUNG.is_file())

    def test_deinstallation_wartet_bis_das_programm_endet(self):
        self.assertEqual(wine(SETUP, "/S").returncode, 0)
        laufend = subprocess.Popen(["wine", PROBE, "instanz", "de.orvel.dashboard"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        # One that did not end holds the mutex: no later test could uninstall.
        self.addCleanup(lambda: (laufend.kill(), laufend.wait(), laufend.stdout.close()))
        self.assertEqual(laufend.stdout.readline().strip(), "BEREIT")
        # _?= keeps the uninstaller in place: it has ended when wine returns.
        # (Its exit code, 2, does not come through wine's start of it.)
        wine(str(ORDNER / "uninstall.exe"), "/S", "_?=" + wine_pfad(ORDNER))
        ende = wine(PROBE, "instanz", "de.orvel.dashboard", "ende")
        self.assertEqual(ende.returncode, 0, ende.stdout)
        self.assertTrue((ORDNER / "orvel-desktop.exe").is_file())
        self.assertEqual(eintrag("DisplayName"), "Orvel Dashboard")
        # Once it has ended, the uninstaller does its work.
        laufend.wait(60)
        self.assertEqual(wine(str(ORDNER / "uninstall.exe"), "/S").returncode, 0)
        warten(lambda: eintrag("DisplayName") is None, "Eintrag bleibt")


if __name__ == "__main__":
    unittest.main()
