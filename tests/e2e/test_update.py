"""Self-update in the real window: the shell finds the demo release 1.0.2,
shows the bar, and "Jetzt installieren" replaces the program file and brings
the new version up; a tampered release is refused with the bar's error
sentence."""
import os
import shutil
import subprocess
import sys
import unittest

from pruefstand import BASIS, WURZEL, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
NEU = os.environ.get("ORVEL_NEUES_PROGRAMM") or os.path.join(WURZEL, "build/demo-neu/src/orvel-desktop")
SCHLUESSEL = os.environ.get("ORVEL_DEMO_SCHLUESSEL") or os.path.join(WURZEL, "build/schluessel/demo.key")


@unittest.skipUnless(os.path.exists(NEU) and os.path.exists(SCHLUESSEL), "keine Demo-Version 1.0.2")
class Update(unittest.TestCase):
    def setUp(self):
        self.releases = os.path.join(os.path.dirname(PROGRAMM), "e2e-releases-" + str(os.getpid()))
        os.makedirs(self.releases, exist_ok=True)
        self.addCleanup(shutil.rmtree, self.releases, True)
        self.p = Pruefstand(PROGRAMM, releases=self.releases)
        self.addCleanup(self.p.aufraeumen)
        # The shell runs from a copy, which the update replaces.
        self.programm = os.path.join(self.p.tmp, "bin", "orvel-desktop")
        os.makedirs(os.path.dirname(self.programm))
        shutil.copy2(PROGRAMM, self.programm)
        self.p.programm = self.programm

    def veroeffentlichen(self, version, kommentar_version=None, aendern=None):
        ziel = os.path.join(self.releases, "orvel-desktop")
        shutil.copy(NEU, ziel)
        if aendern:
            with open(ziel, "rb") as f:
                daten = aendern(f.read())
            with open(ziel, "wb") as f:
                f.write(daten)
        subprocess.run([sys.executable, os.path.join(WURZEL, "tools", "release.py"), "--datei", ziel,
                        "--version", kommentar_version or version, "--schluessel", SCHLUESSEL,
                        "--pub", os.path.splitext(SCHLUESSEL)[0] + ".pub",
                        "--url", f"https://updates.{BASIS}/desktop/orvel-desktop",
                        "--ausgabe", self.releases], check=True, stdout=subprocess.DEVNULL)
        if kommentar_version:  # the manifest announces another version than was signed
            pfad = os.path.join(self.releases, "latest.json")
            text = open(pfad).read().replace(f'"version": "{kommentar_version}"', f'"version": "{version}"')
            open(pfad, "w").write(text)

    def leiste(self):
        return [e["text"] for e in self.p.server_ereignisse("leiste")]

    def test_installation_bringt_die_neue_version(self):
        self.veroeffentlichen("1.0.2")
        self.p.firma_setzen(f"https://acme.{BASIS}/?szenario=installieren:")
        self.p.starten()
        warten(lambda: "start version 1.0.2" in self.p.log_zeilen(), zeit=60, was="neue Version läuft")
        texte = self.leiste()
        self.assertIn("Neue Version 1.0.2 der Desktop-App ist da. Die Installation dauert etwa eine "
                      "Minute, danach startet die App neu.", texte)
        self.assertTrue(any(t.startswith("Lädt … ") and t.endswith(" %") for t in texte), texte)
        self.assertIn("Installiert — die App startet neu …", texte)
        with open(self.programm, "rb") as a, open(NEU, "rb") as b:
            self.assertEqual(a.read(), b.read())
        seite = warten(lambda: [e for e in self.p.server_ereignisse("geladen")
                                if (e.get("desktop") or {}).get("version") == "1.0.2"], was="1.0.2")
        self.assertEqual(seite[0]["anzeige"], "Läuft als Desktop-App 1.0.2")
        # The running new version clears the previous program it replaced.
        warten(lambda: os.listdir(os.path.dirname(self.programm)) == ["orvel-desktop"],
               was="nur das Programm im Ordner")

    def test_strg_umschalt_u_ohne_update_meldet_sich(self):
        self.veroeffentlichen("1.0.1")
        self.p.firma_setzen(f"https://acme.{BASIS}")
        self.p.starten()
        warten(lambda: self.p.server_ereignisse("geladen"), was="Dashboard")
        self.p.tasten("ctrl+shift+u")
        meldung = warten(lambda: self.p.server_ereignisse("feed"), was="Meldung")[0]["detail"]
        self.assertEqual(meldung, {"title": "Desktop-App ist aktuell", "detail": "Version 1.0.1",
                                   "hint": "Der Inhalt des Dashboards aktualisiert sich ohnehin von selbst.",
                                   "tone": "ok"})
        self.assertEqual(self.leiste(), [])

    def test_falsch_signierte_version_wird_abgelehnt(self):
        self.veroeffentlichen("1.0.2", kommentar_version="1.0.3")
        self.p.firma_setzen(f"https://acme.{BASIS}/?szenario=installieren:")
        self.p.starten()
        satz = warten(lambda: [t for t in self.leiste() if t.startswith("Installation gerade nicht möglich")],
                      zeit=30, was="Fehlersatz")[0]
        self.assertEqual(satz, "Installation gerade nicht möglich (The update was signed for version 1.0.3 "
                               "but the update endpoint announced version 1.0.2. The endpoint response may "
                               "have been tampered with to force installing a different release.). Bitte "
                               "später über das Menü „Dashboard → Nach Hüllen-Update suchen“ erneut.")
        with open(self.programm, "rb") as a, open(PROGRAMM, "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.assertEqual(self.p.log_zeilen().count("start version 1.0.1"), 1)

    def test_neue_version_die_nicht_startet_wird_zurueckgenommen(self):
        # Signed and built for this machine, but its program interpreter is
        # missing: the restart fails, and the previous program goes back.
        interpreter = b"/lib64/ld-linux-x86-64.so.2"
        self.veroeffentlichen("1.0.2", aendern=lambda d: d.replace(interpreter, interpreter[:-1] + b"9", 1))
        self.p.firma_setzen(f"https://acme.{BASIS}/?szenario=installieren:")
        shell = self.p.starten()
        satz = warten(lambda: [t for t in self.leiste() if t.startswith("Installation gerade nicht möglich")],
                      zeit=60, was="Fehlersatz")[0]
        self.assertEqual(satz, "Installation gerade nicht möglich (Die neue Version ließ sich nicht starten: "
                               "No such file or directory (os error 2)). Bitte später über das Menü "
                               "„Dashboard → Nach Hüllen-Update suchen“ erneut.")
        with open(self.programm, "rb") as a, open(PROGRAMM, "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.assertEqual(os.listdir(os.path.dirname(self.programm)), ["orvel-desktop"])
        self.assertIsNone(shell.poll())
        self.assertEqual(self.p.log_zeilen().count("start version 1.0.1"), 1)
        # Still the one running shell: a second start hands over.
        self.assertEqual(self.p.starten().wait(12), 0)


if __name__ == "__main__":
    unittest.main()
