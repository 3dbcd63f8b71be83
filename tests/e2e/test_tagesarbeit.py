"""A day's work as in a browser tab, in the real window: find in page,
back and forward with the keys and the mouse, spelling in a form's field, a
WebGL chart."""
import json
import os
import subprocess
import time
import unittest

from pruefstand import BASIS, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
ACME = f"https://acme.{BASIS}"


class Tagesarbeit(unittest.TestCase):
    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def fertig(self, url):
        warten(lambda: self.p.zuletzt_fertig() == url, was=f"{url} geladen")

    def test_zurueck_und_vor(self):
        erste = f"{ACME}/?szenario=einmal-ort:/seite2"
        zweite = f"{ACME}/seite2"
        self.p.firma_setzen(erste)
        self.p.starten()
        self.fertig(zweite)
        fid = self.p.fenster()[0]
        for schritt, ziel in [(("key", "alt+Left"), erste), (("key", "alt+Right"), zweite),
                              (("click", "8"), erste), (("click", "9"), zweite)]:
            with self.subTest(schritt=schritt):
                time.sleep(0.5)
                if schritt[0] == "key":
                    self.p.tasten(schritt[1])
                else:
                    subprocess.run(["xdotool", "mousemove", "--window", fid, "600", "500",
                                    "click", schritt[1]], check=True)
                self.fertig(ziel)
        # Every step went past the guard.
        self.assertEqual(self.p.log_zeilen().count(f"navigation {erste}"), 3)

    def test_suchen_auf_der_seite(self):
        self.p.firma_setzen(f"{ACME}/?szenario=suchtext:")
        self.p.starten()
        warten(lambda: self.p.server_ereignisse("szenario"), was="Text")
        time.sleep(0.5)

        def zahl():
            return [w["text"] for w in self.p.bus.widgets() if w["rolle"] == "label"
                    and w["sichtbar"] and ("von" in w["text"] or w["text"] == "Nicht gefunden")]

        def auswahl(anzahl):
            return warten(lambda: self.p.server_ereignisse("auswahl")[anzahl - 1:],
                          was=f"Auswahl {anzahl}")[0]["id"]

        self.p.tasten("ctrl+f")
        self.p.tippen("apfel")
        warten(lambda: zahl() == ["1 von 3"], was="1 von 3")
        self.assertEqual(auswahl(1), "treffer1")
        for n, (tasten, stand, treffer) in enumerate([
                ("Return", "2 von 3", "treffer2"), ("F3", "3 von 3", "treffer3"),
                ("F3", "1 von 3", "treffer1"), ("shift+Return", "3 von 3", "treffer3"),
                ("shift+F3", "2 von 3", "treffer2")], start=2):
            with self.subTest(tasten=tasten):
                self.p.tasten(tasten)
                warten(lambda: zahl() == [stand], was=stand)
                self.assertEqual(auswahl(n), treffer)
        self.p.tippen("x")
        warten(lambda: zahl() == ["Nicht gefunden"], was="Nicht gefunden")
        # The bar is named for a screen reader, each button too.
        namen = [w["name"] for w in self.p.bus.widgets() if w["sichtbar"]]
        for name in ("Suche auf der Seite", "Auf der Seite suchen", "Vorheriger Treffer",
                     "Nächster Treffer", "Suche schließen"):
            self.assertIn(name, namen)
        # Esc closes it, and the keys are the page's again.
        self.p.tasten("Escape")
        warten(lambda: zahl() == [], was="geschlossen")
        self.p.tasten("k")
        warten(lambda: [e for e in self.p.server_ereignisse("taste") if e["taste"] == "k"],
               was="Taste bei der Seite")

    def test_drucken_in_den_download_ordner(self):
        self.p.firma_setzen(f"{ACME}/?szenario=drucken:")
        self.p.starten()
        warten(lambda: self.p.server_ereignisse("szenario"), was="Seite")
        time.sleep(0.5)
        # Ctrl+P, then the page's own button (window.print()): the system's
        # dialog, whose "print to file" writes the page's title as a PDF into
        # the Download folder.
        for n, (taste, name) in enumerate([("ctrl+p", "Dashboard acme.pdf"),
                                           ("d", "Dashboard acme.pdf")]):
            with self.subTest(taste=taste):
                self.p.tasten(taste)
                dialog = warten(lambda: subprocess.run(
                    ["xdotool", "search", "--onlyvisible", "--name", "^Drucken$"],
                    capture_output=True, text=True).stdout.split(), was="Druckdialog")[0]
                time.sleep(1)
                subprocess.run(["xdotool", "windowactivate", "--sync", dialog], check=True)
                for schritt in ("Down", "alt+d"):  # "In Datei drucken", then "Drucken"
                    subprocess.run(["xdotool", "key", schritt], check=True)
                    time.sleep(0.5)
                ziel = os.path.join(self.p.downloads, name)
                warten(lambda: os.path.exists(ziel) and os.path.getsize(ziel) > 0, was="PDF")
                with open(ziel, "rb") as f:
                    self.assertEqual(f.read(5), b"%PDF-")
                os.remove(ziel)
        # The page goes on after its print() (the engine does not hold it).
        warten(lambda: self.p.server_ereignisse("gedruckt"), was="print() zurück")

    def test_ungespeichertes_formular_fragt_vor_dem_schliessen(self):
        self.p.firma_setzen(f"{ACME}/?szenario=ungespeichert:")
        shell = self.p.starten()
        warten(lambda: self.p.server_ereignisse("szenario"), was="Formular")
        time.sleep(0.5)
        self.p.tippen("halb fertig")

        def gefragt(anzahl):
            return warten(lambda: self.p.server_ereignisse("vor-dem-verlassen")[anzahl - 1:],
                          was=f"Frage {anzahl}")[0]["text"]

        # The page is asked; the user stays, and keeps the window and the form.
        self.p.tasten("alt+F4")
        self.assertEqual(gefragt(1), "halb fertig")
        time.sleep(1)
        self.p.tasten("Escape")
        time.sleep(1)
        self.assertIsNone(shell.poll())
        self.p.tippen(" und mehr")
        # Asked again; now the user leaves.
        self.p.tasten("alt+F4")
        self.assertEqual(gefragt(2), "halb fertig und mehr")
        time.sleep(1)
        self.p.tasten("Tab", "Return")
        self.assertEqual(shell.wait(15), 0)

    def test_ohne_ungespeichertes_schliesst_es_sofort(self):
        self.p.firma_setzen(f"{ACME}/?szenario=ungespeichert:")
        shell = self.p.starten()
        warten(lambda: self.p.server_ereignisse("szenario"), was="Formular")
        time.sleep(0.5)
        self.assertEqual(self.p.schliessen(shell), 0)
        self.assertEqual(self.p.server_ereignisse("vor-dem-verlassen"), [])

    def frage(self):
        """The question strip as a screen reader gets it: its texts, or None."""
        widgets = [w for w in self.p.bus.widgets() if w["sichtbar"]]
        texte = [w["text"] for w in widgets if w["rolle"] == "label" and "möchte" in w["text"]]
        knoepfe = [w["name"] for w in widgets if w["rolle"] == "push button"]
        return (texte, sorted(k for k in knoepfe if k in ("Zulassen", "Ablehnen"))) if texte else None

    def test_standort_wird_gefragt_und_fremde_rahmen_nicht(self):
        def antwort(anzahl):
            return warten(lambda: self.p.server_ereignisse("standort")[anzahl - 1:],
                          was=f"Antwort {anzahl}")[0]["code"]

        # Asked in the window, naming the company; "Zulassen" has the focus.
        # With no location service on this machine an allowed request ends
        # "unavailable" (2), a refused one "denied" (1). The engine keeps the
        # answer for the page: each round is a page of its own.
        for n, (tasten, code) in enumerate([(["Return"], 2), (["Tab", "Return"], 1)], start=1):
            with self.subTest(tasten=tasten):
                self.p.beenden()
                self.p.firma_setzen(f"{ACME}/?szenario=standort:")
                self.p.starten()
                warten(lambda: self.p.server_ereignisse("szenario")[n - 1:], was="Seite")
                time.sleep(0.5)
                self.p.tasten("g")
                frage = warten(self.frage, was="Frage")
                self.assertEqual(frage, ([f"„acme.{BASIS}“ möchte Ihren Standort verwenden."],
                                         ["Ablehnen", "Zulassen"]))
                self.p.tasten(*tasten)
                self.assertEqual(antwort(n), code)
                warten(lambda: self.frage() is None, was="Frage weg")
        # A foreign frame in the page is refused without a question.
        self.p.beenden()
        self.p.firma_setzen(f"{ACME}/?szenario=rahmen:standort=1")
        self.p.starten()
        self.assertEqual(warten(lambda: self.p.server_ereignisse("rahmen-standort"),
                                was="Rahmen")[0]["code"], 1)
        self.assertIsNone(self.frage())

    def mitteilungsdienst(self, klicken):
        """The stand-in notification service on the test's bus; gives the
        file of the notifications it was given."""
        protokoll = os.path.join(self.p.tmp, "mitteilungen.jsonl")
        bereit = os.path.join(self.p.tmp, "dienst-bereit")
        dienst = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "mitteilungsdienst.py"),
             "--protokoll", protokoll, "--bereit", bereit] + (["--klicken"] if klicken else []),
            env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.p.bus.adresse))
        self.addCleanup(dienst.wait)
        self.addCleanup(dienst.terminate)
        warten(lambda: os.path.exists(bereit), was="Mitteilungsdienst")
        return protokoll

    def test_mitteilungen_der_firma_erreichen_den_desktop(self):
        protokoll = self.mitteilungsdienst(klicken=True)
        self.p.firma_setzen(f"{ACME}/?szenario=mitteilung:")
        self.p.starten()
        warten(lambda: self.p.server_ereignisse("szenario"), was="Seite")
        time.sleep(0.5)
        fid = self.p.fenster()[0]
        self.p.tasten("m")
        self.assertEqual(warten(lambda: self.p.server_ereignisse("mitteilung-erlaubnis"),
                                was="Erlaubnis")[0]["antwort"], "granted")
        zeilen = warten(lambda: os.path.exists(protokoll) and open(protokoll).readlines(),
                        was="Mitteilung am Desktop")
        mitteilung = json.loads(zeilen[0])
        self.assertEqual((mitteilung["titel"], mitteilung["text"]),
                         ("Neue Aufgabe", "Angebot für Müller prüfen"))
        # Out of sight when the user clicks it: the click brings it forward.
        subprocess.run(["xdotool", "windowminimize", "--sync", fid], check=True)
        warten(lambda: self.p.server_ereignisse("mitteilung-klick"), was="Klick bei der Seite")
        warten(lambda: subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                      text=True).stdout.strip() == fid, was="Fenster vorn")

    def test_fremder_rahmen_bekommt_keine_mitteilungen(self):
        protokoll = self.mitteilungsdienst(klicken=False)
        self.p.firma_setzen(f"{ACME}/?szenario=rahmen:mitteilung=1")
        self.p.starten()
        self.assertEqual(warten(lambda: self.p.server_ereignisse("rahmen-mitteilung"),
                                was="Rahmen")[0]["antwort"], "denied")
        self.assertFalse(os.path.exists(protokoll))

    def test_kontextmenue_der_engine_auf_deutsch(self):
        self.p.firma_setzen(f"{ACME}/")
        self.p.starten()
        warten(lambda: self.p.server_ereignisse("geladen"), was="Dashboard")
        time.sleep(0.5)
        fid = self.p.fenster()[0]
        subprocess.run(["xdotool", "mousemove", "--window", fid, "700", "600", "click", "3"],
                       check=True)
        eintraege = warten(lambda: [w["name"] for w in self.p.bus.widgets()
                                    if w["sichtbar"] and w["rolle"] == "menu item"], was="Menü")
        # The engine's own menu, in the user's language; this demo build
        # keeps "Inspect" for whoever builds pages.
        self.assertIn("Neu laden", eintraege)
        self.assertIn("Zurück", eintraege)
        self.assertIn("Element untersuchen", eintraege)

    @staticmethod
    def punkte(bild, farbe):
        """Pixels of the screenshot whose colour meets `farbe` (an -fx test)."""
        r = subprocess.run(["convert", bild, "-fx", f"({farbe}) ? 1 : 0",
                            "-format", "%[fx:mean*w*h]", "info:"],
                           capture_output=True, text=True, check=True)
        return float(r.stdout)

    def rote_punkte(self, bild):
        """Pixels of the spell checker's red underline in the screenshot."""
        return self.punkte(bild, "r>0.7 && g<0.35 && b<0.35")

    @staticmethod
    def woerterbuecher_geladen(pid):
        """Whether the spell checker's dictionaries are in the shell's process."""
        with open(f"/proc/{pid}/maps") as f:
            return "hunspell" in f.read()

    def test_ohne_feld_keine_woerterbuecher(self):
        # A dashboard without a field to write in never pays the
        # dictionaries' memory.
        self.p.firma_setzen(f"{ACME}/")
        shell = self.p.starten()
        warten(lambda: self.p.server_ereignisse("geladen"), was="Dashboard")
        time.sleep(1.5)
        self.assertFalse(self.woerterbuecher_geladen(shell.pid))

    def test_rechtschreibung_im_feld(self):
        self.p.firma_setzen(f"{ACME}/?szenario=feld:")
        shell = self.p.starten()
        warten(lambda: self.p.server_ereignisse("szenario"), was="Feld")
        time.sleep(0.5)
        self.p.tippen("Gute Arbeit ")
        warten(lambda: self.p.server_ereignisse("feld"), was="getippt")
        time.sleep(0.8)
        ohne = self.rote_punkte(self.p.bildschirmfoto(os.path.join(self.p.tmp, "ohne.png")))
        self.p.tippen("Fehlerrr Tippfeler ")
        time.sleep(1.5)
        mit = self.rote_punkte(self.p.bildschirmfoto(os.path.join(self.p.tmp, "mit.png")))
        self.assertEqual(ohne, 0)
        self.assertGreater(mit, 20, "keine Unterstreichung")
        self.assertTrue(self.woerterbuecher_geladen(shell.pid))

    def test_webgl_zeichnet(self):
        # Without a GPU the engine draws without its compositor and is told
        # there is no render device: a WebGL chart still draws, and shows.
        self.p.firma_setzen(f"{ACME}/?szenario=webgl:")
        self.p.starten()
        ereignis = warten(lambda: self.p.server_ereignisse("webgl"), was="WebGL")[0]
        self.assertTrue(ereignis["kontext"])
        self.assertEqual(ereignis["punkt"], [255, 0, 255, 255])
        time.sleep(0.8)
        bild = self.p.bildschirmfoto(os.path.join(self.p.tmp, "webgl.png"))
        self.assertGreater(self.punkte(bild, "r>0.9 && g<0.1 && b>0.9"), 0.9 * 240 * 240)


if __name__ == "__main__":
    unittest.main()
