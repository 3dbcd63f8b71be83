"""The engine's web processes in their sandbox: namespaces of their own and
a seccomp filter, the bridge and the guard working through it; where
bubblewrap cannot run, a working window all the same and one line that
says so."""
import os
import stat
import unittest

from pruefstand import BASIS, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))


def nachkommen(wurzel):
    """The pids below `wurzel`, as /proc shows them."""
    eltern = {}
    for eintrag in os.listdir("/proc"):
        if eintrag.isdigit():
            try:
                with open(f"/proc/{eintrag}/stat") as f:
                    eltern[int(eintrag)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    gefunden, offen = [], [wurzel]
    while offen:
        pid = offen.pop()
        kinder = [k for k, e in eltern.items() if e == pid]
        gefunden += kinder
        offen += kinder
    return gefunden


def webprozesse(shell):
    aus = []
    for pid in nachkommen(shell.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"WebKitWebProcess" in f.read().split(b"\0")[0]:
                    aus.append(pid)
        except OSError:
            pass
    return aus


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
        prozesse = warten(lambda: webprozesse(shell), was="Webprozess")
        eigene = os.readlink(f"/proc/{shell.pid}/ns/mnt")
        for pid in prozesse:
            with self.subTest(pid=pid):
                self.assertNotEqual(os.readlink(f"/proc/{pid}/ns/mnt"), eigene)
                self.assertEqual(status(pid, "Seccomp"), "2")
                self.assertEqual(status(pid, "NoNewPrivs"), "1")
        self.assertEqual(status(shell.pid, "Seccomp"), "0")
        self.assertNotIn("ohne Sandbox", self.ausgabe())

    def test_ohne_bubblewrap_ein_fenster_und_eine_zeile(self):
        # A bubblewrap that cannot make namespaces, as in some containers.
        ordner = os.path.join(self.p.tmp, "bin")
        os.makedirs(ordner)
        falsch = os.path.join(ordner, "bwrap")
        with open(falsch, "w") as f:
            f.write("#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n")
        os.chmod(falsch, os.stat(falsch).st_mode | stat.S_IEXEC)
        self.p.umgebung_extra["PATH"] = f"{ordner}:{os.environ['PATH']}"
        self.p.firma_setzen(f"https://acme.{BASIS}")
        shell = self.p.starten()
        warten(lambda: self.p.server_ereignisse("geladen"), was="Dashboard")
        zeilen = [z for z in self.ausgabe().splitlines() if "ohne Sandbox" in z]
        self.assertEqual(zeilen, ["Orvel Dashboard: die Seiten laufen ohne Sandbox "
                                  "(bwrap: No permissions to create new namespace)."])
        for pid in webprozesse(shell):
            self.assertEqual(os.readlink(f"/proc/{pid}/ns/mnt"),
                             os.readlink(f"/proc/{shell.pid}/ns/mnt"))


if __name__ == "__main__":
    unittest.main()
