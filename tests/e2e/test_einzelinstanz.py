"""One shell per user: a second start brings the running window forward."""
import os
import signal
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

    def test_sperre_findet_immer_einen_ort(self):
        """A runtime folder whose path is too long for a socket address, or
        one that cannot hold the lock, still leaves the shell guarded."""
        lang = os.path.join(self.p.tmp, "r" * 60, "u" * 60, "n" * 20)
        os.makedirs(lang, mode=0o700)
        kein_ordner = os.path.join(self.p.tmp, "laufzeit-datei")
        open(kein_ordner, "w").close()
        for laufzeit in (lang, kein_ordner):
            with self.subTest(laufzeit=laufzeit):
                self.p.runtime = laufzeit
                erster = self.p.starten()
                self.p.fenster()
                zweiter = self.p.starten("Grüße")
                self.assertEqual(zweiter.wait(12), 0)
                self.assertEqual(len(self.p.alle_fenster()), 1)
                self.assertNotIn("ohne Schutz", self.ausgabe(erster))
                self.p.beenden()

    @unittest.skipUnless(os.geteuid() == 0, "braucht root, um einen Ordner zu verschenken")
    def test_ohne_jeden_ort_fuer_die_sperre_sagt_sie_es(self):
        fremd = f"/tmp/de.orvel.dashboard-{os.getuid()}"
        gerettet = fremd + ".gerettet"
        if os.path.exists(fremd):
            os.rename(fremd, gerettet)
        try:
            os.mkdir(fremd, 0o700)
            os.chown(fremd, 65534, 65534)
            self.p.runtime = os.path.join(self.p.tmp, "gibt-es-nicht")
            os.makedirs(os.path.join(self.p.home, ".cache"), exist_ok=True)
            os.rmdir(os.path.join(self.p.home, ".cache"))
            open(os.path.join(self.p.home, ".cache"), "w").close()
            shell = self.p.starten()
            self.p.fenster()
            self.assertIn("Orvel Dashboard läuft ohne Schutz vor einem zweiten Start: ",
                          warten(lambda: self.ausgabe(shell), was="Meldung"))
        finally:
            self.p.beenden()
            os.rmdir(fremd)
            if os.path.exists(gerettet):
                os.rename(gerettet, fremd)

    def test_uebergabe_an_eine_stehende_huelle_endet_nach_zehn_sekunden(self):
        erster = self.p.starten()
        self.p.fenster()
        os.kill(erster.pid, signal.SIGSTOP)
        try:
            # Far more than the socket buffers hold: the sending half waits.
            zweiter = self.p.starten(*(["x" * 1000] * 1000))
            self.assertEqual(zweiter.wait(14), 0)
        finally:
            os.kill(erster.pid, signal.SIGCONT)

    def ausgabe(self, shell):
        with open(os.path.join(self.p.tmp, f"shell-{self.p.shells.index(shell)}.txt")) as f:
            return f.read()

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
