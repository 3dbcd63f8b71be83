"""Self-update in the real window: the shell finds the demo release 1.0.2,
shows the bar, and "Jetzt installieren" replaces the program file and brings
the new version up; a tampered release is refused with the bar's error
sentence."""
import json
import os
import shutil
import subprocess
import sys
import unittest
import urllib.parse

from pruefstand import BASIS, WURZEL, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
NEU = os.environ.get("ORVEL_NEUES_PROGRAMM") or os.path.join(WURZEL, "build/demo-neu/src/orvel-desktop")
VERTRAG = os.path.join(WURZEL, "tests", "vertrag.json")
SCHLUESSEL = os.environ.get("ORVEL_DEMO_SCHLUESSEL") or os.path.join(WURZEL, "build/schluessel/demo.key")


def pruefprozesse(shell):
    """The shell's check processes running now."""
    gefunden = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                eltern = int(f.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if eltern == shell and b"--nur-update-pruefen" in f.read().split(b"\0"):
                    gefunden.append(int(pid))
        except (OSError, ValueError, IndexError):
            pass
    return gefunden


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

    def seitenfunktion_kam(self, funktion, wert):
        """What the page shows of a call of one of its functions."""
        if funktion == "__orvelFeed":
            return [e for e in self.p.server_ereignisse("feed") if e["detail"]["title"] == wert]
        if funktion == "__orvelUpdateAnzeigen":
            return [t for t in self.leiste() if t.startswith(f"Neue Version {wert} ")]
        return [t for t in self.leiste() if t.startswith(wert)]

    def vertrag_spielen(self, zeilen, firma, argumente):
        """The page calls the rows' commands one after the other; gives the
        shell and the page's reports of the answers."""
        aufrufe = json.dumps([[z["befehl"], z["args"]] for z in zeilen])
        self.p.firma_setzen(f"{firma}/?szenario=aufrufe:{urllib.parse.quote(aufrufe)}")
        shell = self.p.starten(*argumente)
        beantwortet = [z for z in zeilen if "antwort" in z or "fehler" in z]
        antworten = warten(lambda: self.p.server_ereignisse("api")[len(beantwortet) - 1:] and
                           self.p.server_ereignisse("api"), zeit=60, was="Antworten")
        for zeile, antwort in zip(beantwortet, antworten):
            with self.subTest(befehl=zeile["befehl"], args=zeile["args"]):
                self.assertEqual(antwort["befehl"], zeile["befehl"])
                if "antwort" in zeile:
                    self.assertEqual((antwort["ok"], antwort.get("wert")), (True, zeile["antwort"]))
                else:
                    self.assertEqual((antwort["ok"], antwort["fehler"]), (False, zeile["fehler"]))
        for zeile in zeilen:
            with self.subTest(befehl=zeile["befehl"], args=zeile["args"]):
                if "geoeffnet" in zeile:
                    warten(lambda: [g for g in self.p.geoeffnet() if zeile["geoeffnet"] in g],
                           was="geöffnet")
                if "seitenfunktion" in zeile:
                    warten(lambda: self.seitenfunktion_kam(*zeile["seitenfunktion"]), zeit=30,
                           was=f"{zeile['seitenfunktion']} in der Seite")
        return shell

    def test_jeder_befehl_und_jede_seitenfunktion(self):
        with open(VERTRAG, encoding="utf-8") as f:
            vertrag = json.load(f)
        argumente = ["--eins", "zwei drei"]
        self.veroeffentlichen("1.0.1")
        shell = self.vertrag_spielen(vertrag["ohne_update"], vertrag["firma"], argumente)
        # The company change: the same process image again, with the same
        # arguments, on the start page that offers the form.
        [neustart] = [z for z in vertrag["ohne_update"] if "neustart" in z]
        self.assertTrue(neustart["neustart"]["wechsel"])
        warten(lambda: self.p.log_zeilen().count("start version 1.0.1") == 2, was="Neustart")
        warten(lambda: not os.path.exists(os.path.join(self.p.daten, "wechsel")), was="eingelöst")
        self.assertIsNone(shell.poll())
        with open(f"/proc/{shell.pid}/cmdline", "rb") as f:
            self.assertEqual(f.read().split(b"\0")[1:-1], [a.encode() for a in argumente])
        self.p.beenden()

        for datei in (self.p.server_protokoll, self.p.oeffner_protokoll):
            if os.path.exists(datei):
                os.remove(datei)
        self.veroeffentlichen("1.0.2")
        self.vertrag_spielen(vertrag["mit_update"], vertrag["firma"], argumente)
        [ende] = [z for z in vertrag["mit_update"] if z.get("ende")]
        self.assertEqual(ende["befehl"], "update_installieren")
        warten(lambda: "start version 1.0.2" in self.p.log_zeilen(), zeit=60, was="neue Version")

    def test_strg_umschalt_u_ohne_update_meldet_sich(self):
        self.veroeffentlichen("1.0.1")
        self.p.firma_setzen(f"https://acme.{BASIS}")
        shell = self.p.starten()
        warten(lambda: self.p.server_ereignisse("geladen"), was="Dashboard")
        self.p.tasten("ctrl+shift+u")
        meldung = warten(lambda: self.p.server_ereignisse("feed"), was="Meldung")[0]["detail"]
        self.assertEqual(meldung, {"title": "Desktop-App ist aktuell", "detail": "Version 1.0.1",
                                   "hint": "Der Inhalt des Dashboards aktualisiert sich ohnehin von selbst.",
                                   "tone": "ok"})
        self.assertEqual(self.leiste(), [])
        # The check ran in a process of its own, which took the HTTPS and TLS
        # libraries with it and ends (the first timed check may follow it).
        with open(f"/proc/{shell.pid}/maps") as f:
            self.assertEqual([z for z in f if "libcurl" in z or "libssl" in z], [])
        warten(lambda: not pruefprozesse(shell.pid), was="kein Prüfprozess mehr")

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
        # The system's own text, in the user's language.
        self.assertEqual(satz, "Installation gerade nicht möglich (Die neue Version ließ sich nicht starten: "
                               "Datei oder Verzeichnis nicht gefunden (os error 2)). Bitte später über das Menü "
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
