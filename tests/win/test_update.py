"""The update installation under wine, against the demo release server over
real HTTPS (libcurl on Schannel, the build's throwaway CA): a signed setup
program or package is found, downloaded, verified, written to a fresh
temporary file and started with its command line, and the shell ends with 0.
The installers are stand-ins that record how they were started."""
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

from wine import nutzer_ordner, wine_pfad, wineserver_neu

WURZEL = Path(__file__).resolve().parents[2]
PROBE = os.environ["ORVEL_PROBE"]
ATTRAPPE = os.environ["ORVEL_SETUP_ATTRAPPE"]
SCHLUESSEL = os.environ["ORVEL_DEMO_SCHLUESSEL"]
PUB = str(Path(SCHLUESSEL).with_suffix(".pub"))
MSI_KOPF = bytes.fromhex("d0cf11e0a1b11ae1")
ARGUMENTE = ["--flag", "ä b", ""]


def unix_pfad(wine):
    """C:\\users\\… lies in the prefix's drive_c."""
    laufwerk, rest = wine.split(":", 1)
    assert laufwerk.upper() == "C", wine
    return Path(os.environ["WINEPREFIX"], "drive_c", *rest.strip("\\").split("\\"))


class Update(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The setup program's window needs a wineserver that knows the display.
        wineserver_neu()

    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="orvel-win-update-"))
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.releases = self.tmp / "releases"
        self.releases.mkdir()
        self.protokoll = self.tmp / "protokoll.jsonl"
        bereit = self.tmp / "port"
        self.server = subprocess.Popen(
            [sys.executable, str(WURZEL / "demo" / "server.py"), "--port", "0", "--bereit",
             str(bereit), "--releases", str(self.releases)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.server.wait)
        self.addCleanup(self.server.terminate)
        ende = time.time() + 30
        while not (bereit.exists() and bereit.read_text().strip()):
            self.assertLess(time.time(), ende, "Demo-Server startet nicht")
            time.sleep(0.1)
        self.port = int(bereit.read_text())

    def veroeffentlichen(self, name, daten, plattform="windows-x86_64-nsis"):
        (self.releases / name).write_bytes(daten)
        subprocess.run(
            [sys.executable, str(WURZEL / "tools" / "release.py"), "--datei",
             str(self.releases / name), "--version", "1.0.2", "--schluessel", SCHLUESSEL,
             "--pub", PUB, "--url", "https://updates.dashboard.localhost/desktop/" + name,
             "--plattform", plattform, "--ausgabe", str(self.releases)],
            check=True, stdout=subprocess.DEVNULL)

    def installieren(self, **umgebung):
        env = dict(os.environ, https_proxy=f"http://127.0.0.1:{self.port}",
                   ORVEL_SETUP_PROTOKOLL=wine_pfad(self.protokoll), **umgebung)
        p = subprocess.run(["wine", PROBE, "update", *ARGUMENTE], env=env, capture_output=True,
                           timeout=120)
        zeilen = p.stdout.decode("utf-8").replace("\r", "").splitlines()
        return p.returncode, zeilen

    def gestartet(self):
        # The installer runs on its own; the shell does not wait for it.
        ende = time.time() + 30
        while not self.protokoll.exists():
            self.assertLess(time.time(), ende, "kein Installer gestartet")
            time.sleep(0.1)
        time.sleep(0.3)
        return [json.loads(z) for z in self.protokoll.read_text("utf-8").splitlines()]

    def test_setup_programm_mit_genau_seiner_befehlszeile(self):
        setup = Path(ATTRAPPE).read_bytes()
        self.veroeffentlichen("orvel-setup.exe", setup)
        code, zeilen = self.installieren()
        self.assertEqual(code, 0, zeilen)
        self.assertIn('window.__orvelUpdateStatus && window.__orvelUpdateStatus("Lädt … 100 %")',
                      [z.removeprefix("SKRIPT ") for z in zeilen])
        self.assertEqual(zeilen[-1], "AUFRAEUMEN")
        [start] = self.gestartet()
        self.assertEqual(start["argumente"][1:], ["/P", "/UPDATE", "/R", "/ARGS", *ARGUMENTE])
        self.assertTrue(start["programm"].endswith("\\installer.exe"), start)
        # The file started is the file whose signature was verified.
        self.assertEqual(unix_pfad(start["programm"]).read_bytes(), setup)

    def test_paket_geht_an_msiexec_aus_systemroot(self):
        self.veroeffentlichen("orvel.msi", MSI_KOPF + b"\0" * 4096)
        wurzel = self.tmp / "Windows"
        (wurzel / "System32").mkdir(parents=True)
        shutil.copy(ATTRAPPE, wurzel / "System32" / "msiexec.exe")
        code, zeilen = self.installieren(ORVEL_PROBE_SYSTEMROOT=wine_pfad(wurzel))
        self.assertEqual(code, 0, zeilen)
        [start] = self.gestartet()
        self.assertEqual(start["programm"].lower(),
                         wine_pfad(wurzel / "System32" / "msiexec.exe").lower())
        argumente = start["argumente"][1:]
        self.assertEqual(argumente[0], "/i")
        self.assertTrue(argumente[1].endswith("\\installer.msi"))
        self.assertEqual(argumente[2:], ["/passive", "/promptrestart", "AUTOLAUNCHAPP=True",
                                         'LAUNCHAPPARGS="--flag "ä b" """'])
        self.assertEqual(unix_pfad(argumente[1]).read_bytes(), MSI_KOPF + b"\0" * 4096)

    def test_zip_liefert_sein_setup_programm(self):
        puffer = io.BytesIO()
        with zipfile.ZipFile(puffer, "w") as z:
            z.writestr("LIESMICH.txt", "zuerst kommt Text")
            z.write(ATTRAPPE, "orvel-setup.exe")
        self.veroeffentlichen("orvel.zip", puffer.getvalue())
        code, zeilen = self.installieren()
        self.assertEqual(code, 0, zeilen)
        [start] = self.gestartet()
        self.assertEqual(start["argumente"][1:5], ["/P", "/UPDATE", "/R", "/ARGS"])
        self.assertEqual(unix_pfad(start["programm"]).read_bytes(), Path(ATTRAPPE).read_bytes())

    def test_was_nicht_stimmt_wird_nie_gestartet(self):
        self.veroeffentlichen("orvel-setup.exe", Path(ATTRAPPE).read_bytes())
        setup = self.releases / "orvel-setup.exe"
        echt = setup.read_bytes()
        setup.write_bytes(echt[:-1] + bytes([echt[-1] ^ 1]))
        code, zeilen = self.installieren()
        self.assertEqual(code, 1)
        self.assertTrue(zeilen[-1].startswith("FEHLER "), zeilen)
        self.assertNotIn("AUFRAEUMEN", zeilen)

        # A host name the server's certificate does not name: TLS refuses it.
        setup.write_bytes(echt)
        code, zeilen = self.installieren(
            ORVEL_PROBE_ENDPOINT="https://fremd.example/desktop/latest.json")
        self.assertEqual(code, 1)
        self.assertTrue(zeilen[-1].startswith("FEHLER "), zeilen)
        self.assertIn("fremd.example", zeilen[-1])
        self.assertIn("certificate", zeilen[-1])


    @unittest.skipUnless(os.environ.get("ORVEL_NEUES_SETUP"), "ohne Setup-Programm 1.0.2")
    def test_runde_mit_dem_echten_setup_programm(self):
        """The demo program 1.0.2's setup program, from the release server
        through the shell's update path to an installed program of 1.0.2."""
        programm = nutzer_ordner() / "AppData" / "Local" / "Programs" / "Orvel Dashboard" / "orvel-desktop.exe"
        schluessel = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\de.orvel.dashboard"
        self.addCleanup(shutil.rmtree, programm.parent, True)
        self.addCleanup(subprocess.run, ["wine", "reg", "delete", schluessel, "/f"],
                        capture_output=True)
        self.veroeffentlichen("orvel-desktop-1.0.2-setup.exe",
                              Path(os.environ["ORVEL_NEUES_SETUP"]).read_bytes())
        code, zeilen = self.installieren()
        self.assertEqual(code, 0, zeilen)
        self.assertEqual(zeilen[-1], "AUFRAEUMEN")

        def version():
            if not programm.exists():
                return None
            p = subprocess.run(["wine", PROBE, "programm", "C:" + str(programm).split("drive_c", 1)[1]
                                .replace("/", "\\")], capture_output=True, timeout=120)
            return json.loads(p.stdout.decode("utf-8")).get("version")

        ende = time.time() + 120
        while version() != [1, 0, 2, 0]:
            self.assertLess(time.time(), ende, "1.0.2 nicht installiert")
            time.sleep(1)


if __name__ == "__main__":
    unittest.main()
