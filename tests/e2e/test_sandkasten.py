"""The engine's web processes in their sandbox: namespaces of their own and
a seccomp filter, the bridge and the guard working through it; where
bubblewrap cannot run, a working window all the same and one line that
says so."""
import os
import stat
import unittest

from pruefstand import BASIS, Pruefstand, prozesse, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))


def status(pid, feld):
    with open(f"/proc/{pid}/status") as f:
        for zeile in f:
            if zeile.startswith(feld + ":"):
                return zeile.split()[1]
    return None


class Sandkasten(unittest.TestCase):
    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def ausgabe(self):
        with open(os.path.join(self.p.tmp, f"shell-{len(self.p.shells) - 1}.txt")) as f:
            return f.read()

    def test_webprozesse_im_sandkasten(self):
        self.p.firma_setzen(f"https://acme.{BASIS}/pruefung")
        shell = self.p.starten()
        # The bridge and its page calls through the sandbox.
        bericht = warten(lambda: self.p.server_ereignisse("pruefung"), was="Prüfbericht")[0]
        self.assertEqual(bericht["ergebnisse"], {name: True for name in bericht["ergebnisse"]})
        webprozesse = warten(lambda: prozesse(shell), was="Webprozess")
        eigene = os.readlink(f"/proc/{shell.pid}/ns/mnt")
        for pid in webprozesse:
            with self.subTest(pid=pid):
                self.assertNotEqual(os.readlink(f"/proc/{pid}/ns/mnt"), eigene)
                self.assertEqual(status(pid, "Seccomp"), "2")
                self.assertEqual(status(pid, "NoNewPrivs"), "1")
        self.assertEqual(status(shell.pid, "Seccomp"), "0")
        self.assertNotIn("ohne Sandbox", self.ausgabe())

    def test_ohne_bubblewrap_ein_fenster_und_eine_zeile(self):
        ordner = os.path.join(self.p.tmp, "bin")
        os.makedirs(ordner)
        falsch = os.path.join(ordner, "bwrap")
        self.p.umgebung_extra["PATH"] = f"{ordner}:{os.environ['PATH']}"
        zeile = "bwrap: No permissions to create new namespace"
        for name, skript, grund in (
                # A bubblewrap that cannot make namespaces, as in some containers.
                ("Container", f"echo '{zeile}' >&2\nexit 1\n", zeile),
                # One that says more than a pipe holds before it fails: the
                # window waits for its end, never for a pipe that is full.
                ("Viel Text", "head -c 300000 /dev/zero | tr '\\0' x >&2\nexit 1\n", "x" * 300000)):
            with self.subTest(name):
                with open(falsch, "w") as f:
                    f.write("#!/bin/sh\n" + skript)
                os.chmod(falsch, os.stat(falsch).st_mode | stat.S_IEXEC)
                self.p.starten_auf(f"https://acme.{BASIS}")
                shell = self.p.shells[-1]
                warten(lambda: self.p.server_ereignisse("geladen"), was="Dashboard")
                zeilen = [z for z in self.ausgabe().splitlines() if "ohne Sandbox" in z]
                self.assertEqual(zeilen, [f"Orvel Dashboard: die Seiten laufen ohne Sandbox ({grund})."])
                for pid in prozesse(shell):
                    self.assertEqual(os.readlink(f"/proc/{pid}/ns/mnt"),
                                     os.readlink(f"/proc/{shell.pid}/ns/mnt"))
                self.p.beenden()

if __name__ == "__main__":
    unittest.main()
