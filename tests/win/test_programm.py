"""What the Windows program file says of itself (read back through the
version and resource API under wine), and the monitor list the geometry
store checks remembered windows against."""
import json
import os
import subprocess
import unittest

PROBE = os.environ["ORVEL_PROBE"]
PROGRAMM = os.environ["ORVEL_PROGRAMM"]


def probe(*args):
    p = subprocess.run(["wine", PROBE, *args], capture_output=True, timeout=120)
    return json.loads(p.stdout.decode("utf-8"))


class Programm(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The monitors need a wineserver that knows the display.
        subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], stderr=subprocess.DEVNULL)

    def test_version_icon_manifest_und_installer_art(self):
        d = probe("programm", "Z:" + PROGRAMM.replace("/", "\\"))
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

    def test_monitore_in_physischen_pixeln(self):
        # xvfb-run's screen, as the test command starts it.
        self.assertEqual(probe("monitore"), [[0, 0, 1280, 800]])


if __name__ == "__main__":
    unittest.main()
