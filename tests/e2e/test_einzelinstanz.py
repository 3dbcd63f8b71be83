"""One shell per user: a second start brings the running window forward."""
import os
import subprocess
import time
import unittest

from pruefstand import BASIS, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))


class Einzelinstanz(unittest.TestCase):
    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def startzeilen(self):
        return [z for z in self.p.log_zeilen() if z.startswith("start version ")]

    def test_zweiter_start_holt_das_fenster_zurueck(self):
        self.p.starten()
        fid = self.p.fenster()[0]
        warten(lambda: self.startzeilen(), was="Startzeile")
        subprocess.run(["xdotool", "windowminimize", "--sync", fid], check=True)
        self.assertEqual(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvel Dashboard$"],
                                        capture_output=True, text=True).stdout.split(), [])
        anfang = time.time()
        zweiter = self.p.starten("--irgendwas", "Grüße|x", "")
        self.assertEqual(zweiter.wait(12), 0)
        self.assertLess(time.time() - anfang, 10)
        warten(lambda: self.p.fenster(), was="Fenster wieder sichtbar")
        aktiv = warten(lambda: subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                              text=True).stdout.strip(), was="aktives Fenster")
        self.assertEqual(aktiv, fid)
        self.assertEqual(len(self.p.alle_fenster()), 1)
        self.assertEqual(len(self.startzeilen()), 1)

    def test_zwanzig_starts_zugleich(self):
        shells = [self.p.starten() for _ in range(20)]
        warten(lambda: sum(s.poll() is not None for s in shells) == 19, zeit=30, was="19 beendet")
        self.assertEqual(sorted(s.returncode for s in shells if s.poll() is not None), [0] * 19)
        time.sleep(1)
        self.assertEqual(len(self.p.alle_fenster()), 1)
        self.assertEqual(len(self.startzeilen()), 1)

    def test_nach_firma_wechseln_bleibt_die_sperre(self):
        self.p.firma_setzen(f"https://acme.{BASIS}")
        shell = self.p.starten()
        warten(lambda: self.p.server_ereignisse("geladen"), was="Dashboard")
        self.p.tasten("ctrl+shift+f")
        warten(lambda: len(self.startzeilen()) == 2, was="Neustart")
        self.assertIsNone(shell.poll())
        zweiter = self.p.starten()
        self.assertEqual(zweiter.wait(12), 0, "der Neustart hält die Sperre")
        self.assertEqual(len(self.startzeilen()), 2)
        self.assertEqual(len(self.p.alle_fenster()), 1)

    def test_alte_socket_datei_blockiert_niemanden(self):
        # A crashed shell leaves its socket file behind; the lock went with it.
        shell = self.p.starten()
        self.p.fenster()
        shell.kill()
        shell.wait()
        neu = self.p.starten()
        self.p.fenster()
        time.sleep(1)
        self.assertIsNone(neu.poll())
        self.assertEqual(self.p.starten().wait(12), 0)


if __name__ == "__main__":
    unittest.main()
