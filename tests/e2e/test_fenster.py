"""The real window: first start, remembered company, offline view, company
change, and calls that must not reach the shell."""
import os
import subprocess
import time
import unittest

from pruefstand import BASIS, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
BILDER = os.environ.get("ORVEL_BILDER")  # where screenshots go, if anywhere


class Fenster(unittest.TestCase):
    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def foto(self, name):
        if BILDER:
            self.p.bildschirmfoto(os.path.join(BILDER, name + ".png"))

    def dashboard_anfragen(self):
        return [e for e in self.p.server_ereignisse("anfrage") if e["host"] != f"updates.{BASIS}"]

    def startseite_fertig(self, anzahl=1):
        warten(lambda: self.p.log_zeilen().count("seite fertig orvel://localhost/index.html") >= anzahl,
               was="Startseite geladen")
        time.sleep(0.5)

    def geladen(self, label, anzahl=1):
        return warten(lambda: [e for e in self.p.server_ereignisse("geladen")
                               if e["host"] == f"{label}.{BASIS}"][anzahl - 1:],
                      was=f"Dashboard {label} geladen")[0]

    def test_erster_start_bis_zum_dashboard(self):
        self.p.starten()
        self.startseite_fertig()
        self.assertEqual(self.p.log_zeilen().count("start version 1.0.1"), 1)
        self.assertEqual(self.dashboard_anfragen(), [], "kein Probe ohne Firma")
        self.foto("startseite-formular")

        self.p.tippen("  Acme ")
        self.p.tasten("Return")
        seite = self.geladen("acme")
        with open(self.p.firma_json, "rb") as f:
            self.assertEqual(f.read(), b'{\n  "url": "https://acme.' + BASIS.encode() + b'"\n}')
        self.assertEqual(seite["anzeige"], "Läuft als Desktop-App 1.0.1")
        self.assertEqual(seite["desktop"], {"version": "1.0.1", "plattform": "linux"})
        self.assertEqual(seite["api"], "object")
        pfade = [e["pfad"] for e in self.p.server_ereignisse("anfrage") if e["host"] == f"acme.{BASIS}"]
        self.assertEqual(pfade[:2], ["/api/version?desktop=1", "/"])
        self.foto("dashboard")

    def test_falsche_eingabe_bleibt_im_formular(self):
        self.p.starten()
        self.startseite_fertig()
        self.p.tippen("www.acme")
        self.p.tasten("Return")
        time.sleep(1)
        self.foto("startseite-fehler")
        self.assertFalse(os.path.exists(self.p.firma_json))
        self.assertEqual(self.dashboard_anfragen(), [])

    def test_gemerkte_firma_verbindet_sofort(self):
        self.p.firma_setzen(f"https://beta.{BASIS}")
        self.p.starten()
        self.geladen("beta")
        # The window connects to the remembered host before the start page
        # runs, but nothing is asked of it before the probe.
        pfade = [e["pfad"] for e in self.dashboard_anfragen()]
        self.assertEqual(pfade[:2], ["/api/version?desktop=1", "/"])
        self.assertEqual(self.p.log_zeilen().count(f"navigation https://beta.{BASIS}/"), 1)
        warten(lambda: self.p.zuletzt_fertig() == f"https://beta.{BASIS}/", was="Dashboard fertig")

    def test_der_kreisel_dreht_sich_waehrend_der_probe_haengt(self):
        self.p.firma_setzen(f"https://stau.{BASIS}")
        self.p.starten()
        self.startseite_fertig()
        time.sleep(0.5)  # the card has faded in
        bilder = []
        for i in range(3):
            bilder.append(self.p.bildschirmfoto(os.path.join(self.p.tmp, f"kreisel{i}.png")))
            time.sleep(0.13)
        # Only the spinner moves: some pixels change between the shots (the
        # window keeps repainting), and few (it is 18 px wide: nothing else
        # on screen changes, no stale or torn region).
        for a, b in zip(bilder, bilder[1:]):
            r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
            anders = int(float(r.stderr.split()[0]))
            self.assertGreater(anders, 20, "der Kreisel steht")
            self.assertLess(anders, 400, "mehr als der Kreisel hat sich geändert")
        self.foto("startseite-verbinden")
        self.assertEqual([e["pfad"] for e in self.dashboard_anfragen()], ["/api/version?desktop=1"])

    def test_ohne_verbindung_und_erneut(self):
        self.p.firma_setzen(f"https://acme.{BASIS}")
        self.p.server_stoppen()
        self.p.starten()
        self.startseite_fertig()
        time.sleep(1.5)
        self.foto("startseite-offline")
        self.p.server_starten()
        self.p.tasten("Return")  # "Erneut versuchen" has the focus
        self.geladen("acme")

    def test_firma_wechseln_startet_neu_mit_der_alten_firma_markiert(self):
        self.p.firma_setzen(f"https://acme.{BASIS}")
        shell = self.p.starten()
        self.geladen("acme")
        self.p.tasten("ctrl+shift+f")
        self.startseite_fertig(2)
        self.assertIsNone(shell.poll(), "execv behält den Prozess")
        self.assertEqual(self.p.log_zeilen().count("start version 1.0.1"), 2)
        self.assertFalse(os.path.exists(os.path.join(self.p.daten, "wechsel")), "eingelöst")
        self.foto("startseite-wechsel")
        # The previous label is selected: typing replaces it.
        self.p.tippen("gamma")
        self.p.tasten("Return")
        self.geladen("gamma")
        with open(self.p.firma_json) as f:
            self.assertIn(f'"https://gamma.{BASIS}"', f.read())

    def test_eine_taste_der_seite_bleibt_ihre(self):
        # The page handles Ctrl+Shift+F itself: what was typed stays, no restart.
        self.p.firma_setzen(f"https://acme.{BASIS}/?szenario=eigene-taste:f")
        shell = self.p.starten()
        warten(lambda: self.p.server_ereignisse("szenario"), was="Szenario")
        time.sleep(0.5)
        self.p.tasten("ctrl+shift+f")
        warten(lambda: self.p.server_ereignisse("eigene-taste"), was="Taste bei der Seite")
        time.sleep(1.5)
        self.assertIsNone(shell.poll())
        self.assertEqual(self.p.log_zeilen().count("start version 1.0.1"), 1, "kein Neustart")
        self.assertFalse(os.path.exists(os.path.join(self.p.daten, "wechsel")))

    def test_fremder_rahmen_erreicht_die_huelle_nicht(self):
        self.p.firma_setzen(f"https://acme.{BASIS}")
        self.p.starten()
        self.geladen("acme")
        bericht = warten(lambda: self.p.server_ereignisse("rahmen-geladen"), was="Rahmen")[0]
        v = bericht["versuche"]
        self.assertEqual(v["eigene_api"], "undefined")
        self.assertEqual(v["eigene_marke"], "undefined")
        self.assertEqual(v["eltern_api"], "Fehler: SecurityError")
        self.assertEqual(v["eltern_ereignis"], "Fehler: SecurityError")
        self.assertEqual(v["bote"], "undefined")
        self.assertEqual(v["webkit_kanal"], "fehlt")
        time.sleep(1)
        self.assertEqual(self.p.log_zeilen().count("start version 1.0.1"), 1, "kein Neustart")
        self.assertFalse(os.path.exists(os.path.join(self.p.daten, "wechsel")))

    def test_brueckenskript_im_echten_fenster(self):
        self.p.firma_setzen(f"https://acme.{BASIS}/pruefung")
        self.p.starten()
        bericht = warten(lambda: self.p.server_ereignisse("pruefung"), was="Prüfbericht")[0]
        self.assertEqual(bericht["ergebnisse"], {name: True for name in bericht["ergebnisse"]})
        self.assertEqual(len(bericht["ergebnisse"]), 9)
        warten(lambda: "mailto:pruefung@example.com" in self.p.geoeffnet(), was="mailto geöffnet")
        self.assertEqual(self.p.geoeffnet(), ["mailto:pruefung@example.com"])

    def test_jede_antwort_gilt_als_erreichbar(self):
        self.p.firma_setzen(f"https://fehler.{BASIS}")  # answers the probe with 500
        self.p.starten()
        self.geladen("fehler")

    def test_ohne_anzeige_endet_der_start_mit_101(self):
        env = self.p.umgebung()
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        r = subprocess.run([PROGRAMM], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(r.returncode, 101)
        self.assertTrue(r.stderr.startswith("Orvel Dashboard konnte nicht starten: "), r.stderr)

    def test_unbekannte_befehle_werden_abgelehnt(self):
        for befehl, meldung in [("gibt_es_nicht", "Unbekannter Befehl „gibt_es_nicht“."),
                                ("firma_setzen",
                                 "Der Befehl „firma_setzen“ braucht das Argument „eingabe“ als Text.")]:
            self.p.firma_setzen(f"https://acme.{BASIS}/?szenario=api:{befehl}")
            self.p.starten()
            antwort = warten(lambda: self.p.server_ereignisse("api"), was="Antwort")[0]
            self.assertEqual(antwort, {**antwort, "ok": False, "fehler": meldung})
            self.p.beenden()
            os.remove(self.p.server_protokoll)


if __name__ == "__main__":
    unittest.main()
