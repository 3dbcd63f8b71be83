"""The Windows Installer package under wine's real msiexec: a silent install
per user, an uninstall that leaves the user's data, a major upgrade from
1.0.1 to 1.0.2 with one entry in the installed programs, and the whole
update round trip from the shell's own update path (check, download,
verify, msiexec). A package with the recording stand-in as its program
shows how the package starts the new program."""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from wine import laufzeit, nutzer_ordner, release_server, signiert, wine_pfad, wineserver_neu

WURZEL = Path(__file__).resolve().parents[2]
PROBE = os.environ["ORVEL_PROBE"]
SCHLUESSEL = os.environ["ORVEL_DEMO_SCHLUESSEL"]
PUB = str(Path(SCHLUESSEL).with_suffix(".pub"))
PAKET = os.environ["ORVEL_MSI"]
NEUES_PAKET = os.environ.get("ORVEL_NEUES_MSI", "")
ATTRAPPE = os.environ["ORVEL_ATTRAPPE_MSI"]
ORDNER = nutzer_ordner() / "AppData" / "Local" / "Programs" / "Orvel Dashboard"
PROGRAMM = ORDNER / "orvel-desktop.exe"
VERKNUEPFUNG = (nutzer_ordner() / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu"
                / "Programs" / "Orvel Dashboard.lnk")
FIRMA = nutzer_ordner() / "AppData" / "Roaming" / "de.orvel.dashboard" / "firma.json"


def msiexec(*argumente):
    return subprocess.run(["wine", "msiexec", *argumente], capture_output=True, timeout=180).returncode


def eintraege():
    """The installed programs' entries that name this product: (key, version)."""
    aus = []
    for wurzel in ("HKLM", "HKCU"):
        r = subprocess.run(["wine", "reg", "query",
                            wurzel + r"\Software\Microsoft\Windows\CurrentVersion\Uninstall", "/s"],
                           capture_output=True, timeout=60)
        text = r.stdout.decode("utf-8", "replace").replace("\r", "")
        for block in re.split(r"\n(?=HKEY_)", text):
            if re.search(r"DisplayName\s+REG_SZ\s+Orvel Dashboard\n", block + "\n"):
                version = re.search(r"DisplayVersion\s+REG_SZ\s+(\S+)", block)
                aus.append((block.split("\n", 1)[0].rsplit("\\", 1)[-1],
                            version.group(1) if version else None))
    return aus


def version(programm=PROGRAMM):
    if not programm.exists():
        return None
    p = subprocess.run(["wine", PROBE, "programm", "C:" + str(programm).split("drive_c", 1)[1]
                        .replace("/", "\\")], capture_output=True, timeout=120)
    return json.loads(p.stdout.decode("utf-8"))


class Paket(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wineserver_neu()

    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="orvel-win-msi-"))
        self.addCleanup(self.alles_entfernen)
        self.alles_entfernen()
        laufzeit(self)

    def alles_entfernen(self):
        for schluessel, _ in eintraege():
            if schluessel.startswith("{"):
                msiexec("/x", schluessel, "/qn")
        if FIRMA.exists():
            FIRMA.unlink()

    def test_still_installieren_und_entfernen(self):
        self.assertEqual(msiexec("/i", wine_pfad(PAKET), "/qn"), 0)
        self.assertEqual(sorted(p.name for p in ORDNER.iterdir()),
                         ["WebView2Loader.dll", "orvel-desktop.exe"])
        self.assertTrue(VERKNUEPFUNG.exists())
        info = version()
        self.assertEqual(info["version"], [1, 0, 1, 0])
        self.assertEqual(info["installer_art"], "msi")
        self.assertEqual([v for _, v in eintraege()], ["1.0.1"])
        # The user's data is not the package's.
        FIRMA.parent.mkdir(parents=True, exist_ok=True)
        FIRMA.write_text('{\n  "url": "https://acme.dashboard.localhost"\n}')
        self.assertEqual(msiexec("/x", wine_pfad(PAKET), "/qn"), 0)
        self.assertFalse(PROGRAMM.exists())
        self.assertFalse(VERKNUEPFUNG.exists())
        self.assertEqual(eintraege(), [])
        self.assertIn("acme", FIRMA.read_text())

    def test_ohne_webview2_runtime_installiert_es_nichts(self):
        # wine's msiexec keeps the message to itself under /qn: the table
        # holds it, and the package fails (1603, 67 as wine's exit status).
        tabelle = subprocess.run(["msiinfo", "export", PAKET, "LaunchCondition"],
                                 capture_output=True, text=True, check=True).stdout
        self.assertIn("\tOrvel Dashboard braucht die Microsoft Edge WebView2 Runtime, die auf diesem "
                      "Computer fehlt. Sie ist kostenlos bei Microsoft erhältlich: "
                      "https://developer.microsoft.com/microsoft-edge/webview2/", tabelle)
        self.assertIn("NOT WIX_DOWNGRADE_DETECTED\t", tabelle)
        for pv in (None, "0.0.0.0"):
            with self.subTest(pv=pv):
                laufzeit(self, pv)
                self.assertEqual(msiexec("/i", wine_pfad(PAKET), "/qn") % 256, 1603 % 256)
                self.assertFalse(PROGRAMM.exists())
                self.assertEqual(eintraege(), [])
        laufzeit(self)
        self.assertEqual(msiexec("/i", wine_pfad(PAKET), "/qn"), 0)
        self.assertTrue(PROGRAMM.exists())

    @unittest.skipUnless(os.environ.get("ORVEL_SIGNATUR_CA"), "ohne Code-Signatur gebaut")
    def test_paket_und_programm_sind_signiert(self):
        self.assertTrue(signiert(PAKET)[0], signiert(PAKET)[1])
        kaputt = self.tmp / "kaputt.msi"
        daten = bytearray(Path(PAKET).read_bytes())
        daten[len(daten) // 2] ^= 1
        kaputt.write_bytes(daten)
        self.assertFalse(signiert(kaputt)[0])
        self.assertEqual(msiexec("/i", wine_pfad(PAKET), "/qn"), 0)
        self.assertTrue(signiert(PROGRAMM)[0], signiert(PROGRAMM)[1])

    def test_verknuepfung_traegt_die_kennung_des_programms(self):
        # The shortcut's AppUserModelID is the one the program sets on
        # itself: the taskbar and notifications name the program (Windows
        # Installer 5 applies the table; wine's msiexec does not).
        tabelle = subprocess.run(["msiinfo", "export", PAKET, "MsiShortcutProperty"],
                                 capture_output=True, text=True, check=True).stdout.splitlines()
        self.assertIn("\t".join(["Kennung", "Startmenue", "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3} 5",
                                 "de.orvel.dashboard"]), tabelle)

    @unittest.skipUnless(NEUES_PAKET, "ohne Paket 1.0.2")
    def test_groesseres_update_ersetzt_das_alte(self):
        # In the folder of the installed copy, also one chosen at the first
        # install: the newer package is started without it, as the updater
        # starts it.
        gewaehlt = Path(os.environ["WINEPREFIX"], "drive_c", "OrvelTest")
        for ordner, eigenschaften in [(ORDNER, []), (gewaehlt, ["INSTALLDIR=C:\\OrvelTest\\"])]:
            with self.subTest(ordner=ordner.name):
                self.assertEqual(msiexec("/i", wine_pfad(PAKET), "/qn", *eigenschaften), 0)
                self.assertEqual((version(ordner / PROGRAMM.name) or {}).get("version"),
                                 [1, 0, 1, 0])
                self.assertEqual(msiexec("/i", wine_pfad(NEUES_PAKET), "/qn"), 0)
                self.assertEqual((version(ordner / PROGRAMM.name) or {}).get("version"),
                                 [1, 0, 2, 0], "nicht im Ordner der installierten Kopie")
                self.assertEqual([v for _, v in eintraege()], ["1.0.2"])
                if ordner != ORDNER:
                    self.assertFalse(ORDNER.exists())
                self.alles_entfernen()
                self.assertFalse((ordner / PROGRAMM.name).exists())

    def release_server(self, paket):
        """The demo release server offering `paket` as 1.0.2; its port."""
        releases = self.tmp / "releases"
        releases.mkdir()
        ziel = releases / "orvel-desktop-1.0.2.msi"
        ziel.write_bytes(Path(paket).read_bytes())
        subprocess.run(
            [sys.executable, str(WURZEL / "tools" / "release.py"), "--datei", str(ziel),
             "--version", "1.0.2", "--schluessel", SCHLUESSEL, "--pub", PUB,
             "--url", "https://updates.dashboard.localhost/desktop/" + ziel.name,
             "--plattform", "windows-x86_64-msi", "--ausgabe", str(releases)],
            check=True, stdout=subprocess.DEVNULL)
        return release_server(self, releases)

    def aktualisieren(self, paket, argumente, **umgebung):
        """The shell's update path, as a copy the package put in place."""
        port = self.release_server(paket)
        env = dict(os.environ, https_proxy=f"http://127.0.0.1:{port}",
                   ORVEL_PROBE_INSTALLER_ART="msi", **umgebung)
        p = subprocess.run(["wine", PROBE, "update", *argumente], env=env, capture_output=True,
                           timeout=180)
        return p.returncode, p.stdout.decode("utf-8").replace("\r", "").splitlines()

    @unittest.skipUnless(NEUES_PAKET, "ohne Paket 1.0.2")
    def test_update_runde_mit_msiexec(self):
        self.assertEqual(msiexec("/i", wine_pfad(PAKET), "/qn"), 0)
        code, zeilen = self.aktualisieren(NEUES_PAKET, ["--flag"])
        self.assertEqual(code, 0, zeilen)
        self.assertEqual(zeilen[-1], "AUFRAEUMEN")
        ende = time.time() + 120
        while (version() or {}).get("version") != [1, 0, 2, 0]:
            self.assertLess(time.time(), ende, "1.0.2 nicht installiert")
            time.sleep(1)
        while [v for _, v in eintraege()] != ["1.0.2"]:
            self.assertLess(time.time(), ende, eintraege())
            time.sleep(1)
        if os.environ.get("ORVEL_SIGNATUR_CA"):
            self.assertTrue(signiert(PROGRAMM)[0], "1.0.2 unsigniert installiert")

    def test_startet_das_neue_programm_mit_seinen_argumenten(self):
        # wine's msiexec drops every quote in a property's value, doubled or
        # not (Windows keeps a doubled one): arguments with blanks, quotes or
        # none at all cannot cross it here. These can; the quoting itself is
        # covered by the unit tests.
        protokoll = self.tmp / "gestartet.jsonl"
        argumente = ["--flag", "äöü", "x\\y", "--url=https://acme.dashboard.localhost/a?b=c"]
        code, zeilen = self.aktualisieren(ATTRAPPE, argumente,
                                          ORVEL_SETUP_PROTOKOLL=wine_pfad(protokoll))
        self.assertEqual(code, 0, zeilen)
        ende = time.time() + 120
        while not protokoll.exists():
            self.assertLess(time.time(), ende, "nichts gestartet")
            time.sleep(0.5)
        time.sleep(0.5)
        [start] = [json.loads(z) for z in protokoll.read_text("utf-8").splitlines()]
        self.assertEqual(start["argumente"][1:], argumente)
        self.assertEqual(Path(start["programm"].replace("\\", "/")).name, "orvel-desktop.exe")


if __name__ == "__main__":
    unittest.main()
