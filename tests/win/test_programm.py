"""What the Windows program file says of itself (read back through the
version and resource API under wine), and the monitor list the geometry
store checks remembered windows against."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from wine import nutzer_ordner, wine_pfad, wineserver_neu

PROBE = os.environ["ORVEL_PROBE"]
PROGRAMM = os.environ["ORVEL_PROGRAMM"]


def probe(*args):
    p = subprocess.run(["wine", PROBE, *args], capture_output=True, timeout=120)
    return json.loads(p.stdout.decode("utf-8"))


class Programm(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The monitors need a wineserver that knows the display.
        wineserver_neu()

    def test_version_icon_manifest_und_installer_art(self):
        d = probe("programm", wine_pfad(PROGRAMM))
        self.assertEqual(d["version"], [1, 0, 1, 0])
        self.assertEqual((d["ProductName"], d["ProductVersion"], d["FileVersion"]),
                         ("Orvel Dashboard", "1.0.1", "1.0.1"))
        self.assertEqual((d["InternalName"], d["OriginalFilename"]),
                         ("de.orvel.dashboard", "orvel-desktop.exe"))
        self.assertTrue(d["icon"])
        self.assertEqual(d["installer_art"], "nsis")
        for teil in ("Microsoft.Windows.Common-Controls", 'version="6.0.0.0"', "PerMonitorV2",
                     "<activeCodePage", "UTF-8</activeCodePage>"):
            self.assertIn(teil, d["manifest"])

    def test_ohne_webview2_runtime_endet_es_mit_101(self):
        log = nutzer_ordner() / "AppData" / "Local" / "de.orvel.dashboard" / "logs" / "navigation.log"
        text = ("Orvel Dashboard konnte nicht starten: Die Microsoft Edge WebView2 Runtime fehlt "
                "oder lässt sich nicht starten ({}). Bitte installieren Sie sie von Microsoft "
                "(https://developer.microsoft.com/microsoft-edge/webview2/) und starten Sie die "
                "App erneut.\n")
        with tempfile.TemporaryDirectory() as ordner:
            programm = Path(ordner, "orvel-desktop.exe")
            shutil.copy(PROGRAMM, programm)
            # Without the loader beside it: the module is not found.
            p = subprocess.run(["wine", str(programm)], capture_output=True, timeout=120)
            self.assertEqual((p.returncode, p.stderr.decode("utf-8")),
                             (101, text.format("0x8007007E")))
            # With the loader, the runtime itself is missing here.
            shutil.copy(Path(PROGRAMM).with_name("WebView2Loader.dll"), ordner)
            p = subprocess.run(["wine", str(programm)], capture_output=True, timeout=120)
            self.assertEqual((p.returncode, p.stderr.decode("utf-8")),
                             (101, text.format("0x80070002")))
        # The start line comes before the window.
        self.assertTrue(log.read_text("utf-8").splitlines()[-1].endswith(" start version 1.0.1"))

    def test_monitore_in_physischen_pixeln(self):
        # xvfb-run's screen, as the test command starts it.
        self.assertEqual(probe("monitore"), [[0, 0, 1280, 800]])


if __name__ == "__main__":
    unittest.main()
