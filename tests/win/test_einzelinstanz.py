"""The single-instance guard across real wine processes: the second start
hands its working folder and arguments to the first and ends with 0."""
import json
import os
import signal
import subprocess
import tempfile
import unittest

from wine import wine_pfad, wineserver_neu

PROBE = os.environ["ORVEL_PROBE"]
KENNUNG = "de.orvel.test-" + str(os.getpid())


class Einzelinstanz(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wineserver_neu()

    @classmethod
    def tearDownClass(cls):
        wineserver_neu()

    def starten(self, *args, cwd=None):
        return subprocess.Popen(["wine", PROBE, "instanz", KENNUNG, *args], cwd=cwd,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                encoding="utf-8")

    def erster(self):
        p = self.starten()
        self.assertEqual(p.stdout.readline().strip(), "BEREIT")
        self.addCleanup(self.beenden, p)
        return p

    @staticmethod
    def beenden(p):
        if p.poll() is None:
            p.kill()
            p.wait()
        p.stdout.close()

    def zweiter(self, *args, cwd=None):
        with self.starten(*args, cwd=cwd) as p:
            out, _ = p.communicate(timeout=60)
        return p.returncode, out

    def test_uebergabe_traegt_ordner_und_argumente_genau(self):
        erster = self.erster()
        with tempfile.TemporaryDirectory(prefix="Über Ordner ") as ordner:
            code, out = self.zweiter("ärg ✓", "", "a|b", "--x=1", cwd=ordner)
            self.assertEqual((code, out), (0, ""))
            empfang = json.loads(erster.stdout.readline())
            self.assertEqual(empfang["ordner"], wine_pfad(ordner))
            self.assertEqual(empfang["argumente"][1:], ["ärg ✓", "", "a|b", "--x=1"])
            self.assertTrue(empfang["argumente"][0].lower().endswith(".exe"))
        self.assertEqual(self.zweiter("ende")[0], 0)
        self.assertEqual(erster.wait(timeout=60), 0)

    def test_nach_einem_absturz_startet_der_naechste_als_erster(self):
        erster = self.erster()
        erster.send_signal(signal.SIGKILL)
        erster.wait()
        neu = self.erster()
        self.assertEqual(self.zweiter("ende")[0], 0)
        self.assertEqual(neu.wait(timeout=60), 0)


if __name__ == "__main__":
    unittest.main()
