"""The real Windows program's window on the stand-in engine, under wine and
Xvfb: the first start, page calls and their grants, the navigation guard,
downloads, the update notice, a second start, the geometry file, and every
kind of engine failure. The pages are played by the test; what the program
does is read from the calls the stand-in records, the activity log and the
files it writes."""
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from motor import (START, Motor, daten_leeren, log_zeilen, programm_ordner, roaming)
from wine import nutzer_ordner, reg_loeschen, release_server, wine_pfad, wineserver_neu

DASHBOARD = "https://acme.dashboard.localhost/"
FREMD = "https://www.fremd.localhost/seite"
BRUECKE_FEHLT = "Die App-Brücke fehlt"
WINE_BROWSER = r"HKCU\Software\Wine\WineBrowser"


def wine_reg(tat, *werte):
    subprocess.run(["wine", "reg", tat, WINE_BROWSER, *werte, "/f"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Fenster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wineserver_neu()
        cls.tmp = Path(tempfile.mkdtemp(prefix="orvel-win-fenster-"))
        cls.programm = programm_ordner(cls.tmp / "programm")
        # wine hands web and mail addresses to the programs its WineBrowser
        # key lists (by default xdg-open, and /usr/bin/open before xdg-email,
        # which is xdg-open wherever xdg-utils is installed): named there,
        # the recording stand-ins see what reached the default program
        # whatever the machine has installed.
        cls.bin = cls.tmp / "bin"
        cls.bin.mkdir()
        cls.geoeffnet_datei = cls.tmp / "geoeffnet.txt"
        for name in ("xdg-open", "xdg-email"):
            skript = cls.bin / name
            skript.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{cls.geoeffnet_datei}'\n")
            skript.chmod(skript.stat().st_mode | stat.S_IEXEC)
        for wert, name in (("Browsers", "xdg-open"), ("Mailers", "xdg-email")):
            wine_reg("add", "/v", wert, "/t", "REG_SZ", "/d", str(cls.bin / name))

    @classmethod
    def tearDownClass(cls):
        wine_reg("delete")
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        daten_leeren()
        self.geoeffnet_datei.unlink(missing_ok=True)
        self.downloads = nutzer_ordner() / "Downloads"
        for f in self.downloads.glob("*"):
            if f.is_file() or f.is_symlink():
                f.unlink()

    def starten(self, einrichtung=None, argumente=(), **umgebung):
        m = Motor(self.programm, einrichtung, umgebung, argumente)
        self.addCleanup(m.beenden)
        return m

    def geoeffnet(self, anzahl, zeit=15):
        ende = time.time() + zeit
        while time.time() < ende:
            if self.geoeffnet_datei.exists():
                zeilen = self.geoeffnet_datei.read_text().splitlines()
                if len(zeilen) >= anzahl:
                    return zeilen
            time.sleep(0.1)
        return self.geoeffnet_datei.read_text().splitlines() if self.geoeffnet_datei.exists() else []

    def geladen(self, m, marke, was, uri=DASHBOARD):
        """The page finished loading after the mark."""
        m.warten(lambda z: z.get("ereignis") == "navigation_ende" and z["uri"] == uri and z["ok"],
                 was=was, ab=marke)

    @staticmethod
    def hinweise(m):
        """The texts of the window's visible notice controls."""
        return [k["text"] for k in m.zustand()["kinder"] if k["sichtbar"]]

    def zum_dashboard(self, m, url=DASHBOARD):
        m.bereit()
        antwort = m.seite_ruft(START, "firma_setzen", {"eingabe": "acme"})
        self.assertEqual(antwort["ok"], True, antwort)
        m.tu(tu="navigation", uri=url)
        return antwort

    # --- the first start ---------------------------------------------------
    def test_erster_start(self):
        m = self.starten()
        m.bereit()
        # The start page from memory, with its type and charset.
        antwort = m.warten(lambda z: z.get("ereignis") == "antwort")
        self.assertEqual(antwort["status"], 200)
        self.assertIn("Content-Type: text/html; charset=utf-8", antwort["kopf"])
        self.assertIn("<!doctype html>", antwort["inhalt"].lower())
        # The three document scripts were in place for the first document.
        dokument = m.warten(lambda z: z.get("ereignis") == "dokument")
        self.assertEqual(dokument["uri"], START)
        self.assertEqual(len(dokument["skripte"]), 3, dokument)
        self.assertIn("__ORVEL_HOST__", dokument["skripte"][0])
        self.assertIn("window.__ORVEL_DESKTOP__", dokument["skripte"][2])
        self.assertNotIn("__VERSION__", dokument["skripte"][2])
        # The web view got the keys, and the page the whole window.
        self.assertTrue(m.rufe("MoveFocus"))
        self.assertTrue(m.rufe("put_Bounds"))

        modus = m.seite_ruft(START, "start_modus")
        self.assertEqual(json.loads(modus["wert"]), {"url": None, "wechsel": False,
                                                     "version": "1.0.1"})
        url = json.loads(m.seite_ruft(START, "firma_setzen", {"eingabe": " ACME "})["wert"])
        self.assertEqual(url, "https://acme.dashboard.localhost")
        self.assertEqual(json.loads((roaming() / "firma.json").read_text("utf-8")),
                         {"url": "https://acme.dashboard.localhost"})
        m.tu(tu="navigation", uri=DASHBOARD)
        self.assertEqual(log_zeilen(), [
            "start version 1.0.1",
            f"navigation {'orvel://localhost/index.html'}",
            "seite start orvel://localhost/index.html",
            "seite fertig orvel://localhost/index.html",
            f"navigation {DASHBOARD}", f"seite start {DASHBOARD}", f"seite fertig {DASHBOARD}"])

    def test_eigene_symbole_und_grundfarbe_vor_der_ersten_seite(self):
        m = self.starten()
        m.bereit()
        zustand = m.zustand()
        # The icon file's own images: one per size the system asks for.
        self.assertEqual(zustand["symbol_bilder"], [16, 24, 32, 48, 64, 256])
        self.assertEqual((zustand["symbol_klein"], zustand["symbol_gross"]), ([16, 16], [32, 32]))
        # The start page's background (light here), in the window class and
        # in the engine, before the first page was asked for.
        self.assertEqual(zustand["klassen_grund"], [0xfb, 0xf7, 0xf0])
        rufe = [z.get("ruf") for z in m.seit(0) if z.get("ruf")]
        self.assertEqual(m.rufe("put_DefaultBackgroundColor")[0]["farbe"], [255, 0xfb, 0xf7, 0xf0])
        self.assertLess(rufe.index("put_DefaultBackgroundColor"), rufe.index("Navigate"))
        m.beenden()

        # Apps dark in the system's settings: the start page is dark too.
        design = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
        subprocess.run(["wine", "reg", "add", design, "/v", "AppsUseLightTheme", "/t", "REG_DWORD",
                        "/d", "0", "/f"], capture_output=True, check=True)
        self.addCleanup(reg_loeschen, design, "AppsUseLightTheme")
        m = self.starten()
        m.bereit()
        self.assertEqual(m.zustand()["klassen_grund"], [0x14, 0x16, 0x15])
        self.assertEqual(m.rufe("put_DefaultBackgroundColor")[0]["farbe"], [255, 0x14, 0x16, 0x15])

    def test_schliessen_waehrend_des_starts_ist_ein_gewoehnliches_ende(self):
        m = self.starten({"steuerung_ms": 3000})
        m.warten(lambda z: z.get("ruf") == "CreateCoreWebView2Controller")
        m.tu(tu="fenster", was="schliessen")
        self.assertEqual(m.ende(), 0, m.fehler)
        self.assertEqual(m.fehler, "")

    def test_belegter_datenordner_wird_ein_zweites_mal_versucht(self):
        m = self.starten({"erzeugen_fehler": 1, "erzeugen_hr": 0x8007139F})
        m.bereit()
        self.assertEqual(len(m.rufe("CreateCoreWebView2EnvironmentWithOptions")), 2)

    def test_zweimal_belegt_ist_der_fatale_fehler(self):
        m = self.starten({"erzeugen_fehler": 2, "erzeugen_hr": 0x800700AA})
        self.assertEqual(m.ende(), 101)
        self.assertIn("WebView2 Runtime fehlt oder lässt sich nicht starten (0x800700AA)",
                      m.fehler)

    def test_entwicklerwerkzeuge_nur_im_demo_bau(self):
        m = self.starten()
        m.bereit()
        gesetzt = {z["ruf"]: z["wert"] for z in m.seit(0) if z.get("ruf", "").startswith("Settings.")}
        # This build has the demo configuration; production builds put False.
        self.assertEqual(gesetzt, {"Settings.put_IsBuiltInErrorPageEnabled": False,
                                   "Settings.put_AreDevToolsEnabled": True,
                                   "Settings.put_AreDefaultContextMenusEnabled": True,
                                   "Settings.put_IsStatusBarEnabled": True})

    # --- page calls ----------------------------------------------------------
    def test_seitenaufrufe_nach_herkunft(self):
        m = self.starten()
        self.zum_dashboard(m)
        verboten = "Diese Seite darf „{}“ nicht aufrufen."
        for quelle, befehl, args, ok in [
            (START, "start_modus", None, True),
            (DASHBOARD, "start_modus", None, True),
            ("https://beta.dashboard.localhost/x", "update_suchen", None, True),
            (FREMD, "start_modus", None, False),
            ("http://acme.dashboard.localhost/", "start_modus", None, False),
            ("https://dashboard.localhost/", "firma_setzen", {"eingabe": "x"}, False),
            ("https://acme.dashboard.localhost.fremd.localhost/", "firma_wechseln", None, False),
            ("about:blank", "start_modus", None, False),
        ]:
            with self.subTest(quelle=quelle, befehl=befehl):
                antwort = m.seite_ruft(quelle, befehl, args)
                self.assertEqual(antwort["ok"], ok, antwort)
                if not ok:
                    self.assertEqual(antwort["fehler"], verboten.format(befehl))
        self.assertEqual(m.seite_ruft(DASHBOARD, "gibt_es_nicht")["fehler"],
                         "Unbekannter Befehl „gibt_es_nicht“.")
        # Not the page API's form: no answer, nothing done.
        m.tu(tu="nachricht", quelle=DASHBOARD, json='{"id": 5}')
        m.tu(tu="nachricht", quelle=DASHBOARD, text="kein json")
        self.assertIsNone(m.seite_ruft(DASHBOARD, "start_modus", id_="x"))

    # --- the guard -----------------------------------------------------------
    def test_wache(self):
        m = self.starten()
        self.zum_dashboard(m)
        for uri, umleitungen, bleibt, nach_aussen in [
            ("https://acme.dashboard.localhost/bericht", [], True, None),
            ("https://beta.dashboard.localhost/", [], True, None),
            (FREMD, [], False, FREMD),
            ("http://acme.dashboard.localhost/", [], False, "http://acme.dashboard.localhost/"),
            ("https://dashboard.localhost/", [], False, "https://dashboard.localhost/"),
            ("mailto:hilfe@acme.de", [], False, "hilfe@acme.de"),
            # wine knows no default program for tel: (Windows asks the user).
            ("tel:+49301234", [], False, None),
            ("file:///C:/windows/win.ini", [], False, None),
            ("https://acme.dashboard.localhost/weiter", [FREMD + "?hop",
                                                          "https://acme.dashboard.localhost/z"],
             False, FREMD + "?hop"),
            ("about:blank", [], True, None),
        ]:
            with self.subTest(uri=uri, umleitungen=umleitungen):
                marke = m.marke()
                vorher = len(log_zeilen())
                self.geoeffnet_datei.unlink(missing_ok=True)
                m.tu(tu="navigation", uri=uri, umleitungen=umleitungen)
                ende = [z for z in m.seit(marke) if z.get("ereignis") == "navigation_ende"]
                self.assertEqual(ende[-1]["ok"], bleibt, ende)
                neu = log_zeilen()[vorher:]
                if bleibt:
                    self.assertEqual(neu, [f"navigation {uri}", f"seite start {uri}",
                                           f"seite fertig {uri}"])
                else:
                    self.assertEqual(ende[-1]["status"], 14)  # OPERATION_CANCELED
                    blockiert = umleitungen[0] if umleitungen else uri
                    self.assertIn(f"navigation blockiert {blockiert}", neu)
                    self.assertFalse([z for z in neu if z.startswith("seite fertig")], neu)
                    # One start per load, also through redirects.
                    self.assertLessEqual(len([z for z in neu if z.startswith("seite start")]), 1)
                if nach_aussen:
                    [geoeffnet] = self.geoeffnet(1)
                    self.assertIn(nach_aussen, geoeffnet)
        # A company page that cannot be reached brought no page: a start and
        # no finish line; the start page stands in for it, naming it.
        weg = "https://acme.dashboard.localhost/weg"
        ersatz = "https://orvel.localhost/index.html#" + weg
        m.tu(tu="scheitern", muster=[weg])
        vorher = len(log_zeilen())
        marke = m.marke()
        m.tu(tu="navigation", uri=weg)
        ende = [z for z in m.seit(marke) if z.get("ereignis") == "navigation_ende"]
        self.assertFalse(ende[-1]["ok"], ende)
        self.assertEqual(log_zeilen()[vorher:vorher + 2],
                         [f"navigation {weg}", f"seite start {weg}"])
        m.warten(lambda z: z.get("ereignis") == "navigation_ende" and z["uri"] == ersatz
                 and z["ok"], was="Startseite statt der Seite", ab=marke)
        self.assertEqual(m.zustand()["quelle"], ersatz)
        self.assertNotIn(f"seite fertig {weg}", log_zeilen()[vorher:])
        # A load that turned into a download failed too, as the engine says:
        # the file is saved, and the page shown stays.
        m.tu(tu="navigation", uri=DASHBOARD)
        datei = "https://acme.dashboard.localhost/bericht.pdf"
        m.tu(tu="als_download", muster=[datei])
        marke = m.marke()
        m.tu(tu="navigation", uri=datei)
        m.warten(lambda z: z.get("ereignis") == "download", was="Download", ab=marke)
        time.sleep(2)
        self.assertEqual([z for z in m.seit(marke) if z.get("ruf") == "Navigate"], [])
        self.assertEqual(m.zustand()["quelle"], DASHBOARD)

    def test_neue_fenster(self):
        m = self.starten()
        self.zum_dashboard(m)
        for uri, laedt_hier, nach_aussen in [
            ("https://acme.dashboard.localhost/neu", True, None),
            (FREMD, False, FREMD),
            ("mailto:a@b.de", False, "a@b.de"),
            ("about:blank", False, None),
            ("javascript:alert(1)", False, None),
            ("data:text/html,<p>x</p>", False, None),
        ]:
            with self.subTest(uri=uri):
                self.geoeffnet_datei.unlink(missing_ok=True)
                marke = m.marke()
                m.tu(tu="neues_fenster", uri=uri)
                [bericht] = [z for z in m.seit(marke) if z.get("ereignis") == "neues_fenster"]
                self.assertEqual((bericht["erledigt"], bericht["eigenes_fenster"]), (True, False))
                navigiert = [z["uri"] for z in m.seit(marke) if z.get("ruf") == "Navigate"]
                self.assertEqual(navigiert, [uri] if laedt_hier else [])
                if nach_aussen:
                    self.assertIn(nach_aussen, self.geoeffnet(1)[0])
        self.assertFalse(self.geoeffnet(1, zeit=1))

    # --- downloads -------------------------------------------------------------
    def test_downloads(self):
        m = self.starten()
        self.zum_dashboard(m)
        (self.downloads / "bericht.pdf").write_text("alt")
        for name, quelle, ende, gespeichert, log in [
            ("liste.csv", DASHBOARD + "export", "fertig", "liste.csv", "download ok liste.csv"),
            ("bericht.pdf", DASHBOARD + "b", "fertig", "bericht (2).pdf",
             "download ok bericht (2).pdf"),
            ("  leer .txt ", "blob:https://acme.dashboard.localhost/1-2", "fertig", "leer .txt",
             "download ok leer .txt"),
            ("gross.zip", DASHBOARD + "g", "abbruch", None, "download fehler gross.zip"),
            ("fremd.exe", FREMD + "/fremd.exe", "fertig", None, "download fehler fremd.exe"),
            ("roh.txt", "data:text/plain,x", "fertig", None, "download fehler roh.txt"),
        ]:
            with self.subTest(name=name, quelle=quelle):
                marke = m.marke()
                m.tu(tu="download", uri=quelle, name=name, ende=ende, inhalt="daten")
                [bericht] = [z for z in m.seit(marke) if z.get("ereignis") == "download"]
                self.assertEqual(log_zeilen()[-1], log)
                # The message reaches the page through the window's queue.
                m.warten(lambda z: "__orvelFeed" in z.get("skript", ""), was="Meldung", ab=marke)
                skripte = [z["skript"] for z in m.seit(marke) if z.get("ruf") == "ExecuteScript"]
                if gespeichert:
                    self.assertFalse(bericht["abgebrochen"])
                    self.assertTrue(bericht["pfad"].endswith("\\" + gespeichert), bericht)
                    self.assertEqual((self.downloads / gespeichert).read_text(), "daten")
                    self.assertIn(f'window.__orvelFeed("Datei gespeichert", "{gespeichert}", '
                                  '"Liegt im Download-Ordner")', skripte[-1])
                else:
                    self.assertIn('"Download abgebrochen"', skripte[-1])
                    if ende == "fertig":
                        self.assertTrue(bericht["abgebrochen"], bericht)
        self.assertFalse((self.downloads / "fremd.exe").exists())
        self.assertFalse((self.downloads / "roh.txt").exists())

    # --- the update ---------------------------------------------------------------
    def veroeffentlichen(self, version):
        """The recording stand-in setup program published as `version`."""
        wurzel = Path(__file__).resolve().parents[2]
        releases = self.tmp / "releases"
        shutil.rmtree(releases, ignore_errors=True)
        releases.mkdir()
        schluessel = os.environ["ORVEL_DEMO_SCHLUESSEL"]
        shutil.copy(os.environ["ORVEL_SETUP_ATTRAPPE"], releases / "setup.exe")
        subprocess.run(
            [sys.executable, str(wurzel / "tools" / "release.py"), "--datei",
             str(releases / "setup.exe"), "--version", version, "--schluessel", schluessel,
             "--pub", str(Path(schluessel).with_suffix(".pub")),
             "--url", "https://updates.dashboard.localhost/desktop/setup.exe",
             "--plattform", "windows-x86_64-nsis", "--ausgabe", str(releases)],
            check=True, stdout=subprocess.DEVNULL)
        return releases

    def release_server(self, version="1.0.2"):
        """The demo release server with `version` published; the program
        reaches it through its proxy."""
        port = release_server(self, self.veroeffentlichen(version))
        return f"http://127.0.0.1:{port}"

    def test_update_hinweis_und_geordnetes_ende(self):
        protokoll = self.tmp / "setup.jsonl"
        protokoll.unlink(missing_ok=True)
        m = self.starten(https_proxy=self.release_server(),
                         ORVEL_SETUP_PROTOKOLL=wine_pfad(protokoll))
        self.zum_dashboard(m)
        anzeige = 'window.__orvelUpdateAnzeigen && window.__orvelUpdateAnzeigen("1.0.2")'
        m.warten(lambda z: anzeige in z.get("skript", ""), zeit=60, was="Update-Hinweis")
        # Again after every finished page, never after a refused one.
        for uri, wieder in [(FREMD, False), (DASHBOARD + "neu", True)]:
            with self.subTest(uri=uri):
                marke = m.marke()
                m.tu(tu="navigation", uri=uri)
                # The notice is queued on the window behind the load.
                m.zustand()
                skripte = [z["skript"] for z in m.seit(marke) if z.get("ruf") == "ExecuteScript"]
                self.assertEqual(anzeige in "".join(skripte), wieder, skripte)
        m.tu(tu="fenster", was="verschieben", x=33, y=44)
        antwort = m.seite_ruft(DASHBOARD + "neu", "update_installieren")
        self.assertTrue(antwort is None or antwort["ok"], antwort)
        self.assertEqual(m.ende(zeit=120), 0, m.fehler)
        # Before the installer: the window's place written, the web view closed.
        gespeichert = json.loads((roaming() / ".window-state.json").read_text())["main"]
        self.assertEqual((gespeichert["x"], gespeichert["y"]), (33, 44))
        self.assertIn("Close", [z.get("ruf") for z in m.seit(0)])
        ende = time.time() + 30
        while not protokoll.exists():
            self.assertLess(time.time(), ende, "kein Installer gestartet")
            time.sleep(0.1)

    # --- every command and page function, as on Linux ------------------------
    def vertrag_spielen(self, m, zeilen):
        """The dashboard calls the rows' commands one after the other."""
        for zeile in zeilen:
            with self.subTest(befehl=zeile["befehl"], args=zeile["args"]):
                marke = m.marke()
                if "neustart" in zeile or zeile.get("ende"):
                    text = json.dumps({"id": 77, "cmd": zeile["befehl"],
                                       "args": json.dumps(zeile["args"])})
                    m.anstossen(tu="nachricht", quelle=DASHBOARD, text=text)
                else:
                    antwort = m.seite_ruft(DASHBOARD, zeile["befehl"], zeile["args"])
                    if "antwort" in zeile:
                        self.assertEqual((antwort["ok"], json.loads(antwort["wert"])),
                                         (True, zeile["antwort"]), antwort)
                    else:
                        self.assertEqual((antwort["ok"], antwort["fehler"]),
                                         (False, zeile["fehler"]), antwort)
                if "geoeffnet" in zeile:
                    self.assertIn(zeile["geoeffnet"], "\n".join(self.geoeffnet(1)))
                if "seitenfunktion" in zeile:
                    funktion, wert = zeile["seitenfunktion"]
                    aufruf = f"window.{funktion} && window.{funktion}("
                    m.warten(lambda z: aufruf in z.get("skript", "") and wert in z["skript"],
                             zeit=60, was=f"{funktion} in der Seite", ab=marke)

    def test_jeder_befehl_und_jede_seitenfunktion(self):
        vertrag = json.loads((Path(__file__).resolve().parents[1] / "vertrag.json").read_text())
        argumente = ("--eins", "zwei drei")
        protokoll = self.tmp / "setup.jsonl"
        protokoll.unlink(missing_ok=True)
        proxy = self.release_server("1.0.1")
        m = self.starten(argumente=argumente, https_proxy=proxy,
                         ORVEL_SETUP_PROTOKOLL=wine_pfad(protokoll))
        self.zum_dashboard(m)
        self.vertrag_spielen(m, vertrag["ohne_update"])
        # The company change: the process ends with 0, the program starts
        # again with the same arguments, and its start page hears of it.
        [neustart] = [z for z in vertrag["ohne_update"] if "neustart" in z]
        self.assertEqual(m.prozess.wait(timeout=60), 0)
        m.folgen()
        self.assertTrue(m.hallo["befehlszeile"].endswith('--eins "zwei drei"'), m.hallo)
        m.bereit()
        modus = m.seite_ruft(START, "start_modus")
        self.assertEqual(json.loads(modus["wert"]), neustart["neustart"])
        self.assertEqual(log_zeilen().count("start version 1.0.1"), 2)
        self.assertFalse((roaming() / "wechsel").exists())

        # With a newer release: the notice, the progress, the installer.
        self.veroeffentlichen("1.0.2")
        m.tu(tu="navigation", uri=DASHBOARD)
        self.vertrag_spielen(m, vertrag["mit_update"])
        m.warten(lambda z: z.get("ereignis") == "getrennt", zeit=120, was="Ende für den Installer")
        ende = time.time() + 30
        while not protokoll.exists():
            self.assertLess(time.time(), ende, "kein Installer gestartet")
            time.sleep(0.1)

    def test_neustart_der_nicht_startet_laesst_das_fenster(self):
        m = self.starten()
        self.zum_dashboard(m)
        # The program file is gone (an uninstall under way): the window stays.
        weg = self.programm.with_suffix(".weg")
        self.programm.rename(weg)
        self.addCleanup(weg.rename, self.programm)
        antwort = m.seite_ruft(DASHBOARD, "firma_wechseln")
        self.assertEqual(antwort["ok"], False, antwort)
        self.assertTrue(antwort["fehler"], antwort)
        self.assertIsNone(m.prozess.poll())
        self.assertTrue(m.seite_ruft(DASHBOARD, "start_modus")["ok"])
        self.assertNotIn("Close", [z.get("ruf") for z in m.seit(0)])

    # --- the window ----------------------------------------------------------
    def test_fokus_sichtbarkeit_und_lage(self):
        m = self.starten()
        m.bereit()
        fokus = len(m.rufe("MoveFocus"))
        for was in ("aktivieren", "fokus"):
            m.tu(tu="fenster", was=was)
            self.assertGreater(len(m.rufe("MoveFocus")), fokus, was)
            fokus = len(m.rufe("MoveFocus"))
        zustand = m.tu(tu="fenster", was="minimieren")
        self.assertEqual((zustand["minimiert"], zustand["ansicht_sichtbar"]), (True, False))
        zustand = m.tu(tu="fenster", was="wiederherstellen")
        self.assertEqual((zustand["minimiert"], zustand["ansicht_sichtbar"]), (False, True))
        marke = m.marke()
        m.tu(tu="fenster", was="verschieben", x=40, y=30)
        self.assertTrue([z for z in m.seit(marke)
                         if z.get("ruf") == "NotifyParentWindowPositionChanged"])
        # A monitor with other scaling: the system's rectangle, as it is.
        zustand = m.tu(tu="fenster", was="dpi", dpi=144, rechteck=[100, 50, 1250, 790])
        self.assertEqual(zustand["rechteck"], [100, 50, 1250, 790])
        breite, hoehe = zustand["innen"]
        self.assertEqual(m.rufe("put_Bounds")[-1]["rechteck"], [0, 0, breite, hoehe])
        m.tu(tu="fenster", was="schliessen")
        self.assertEqual(m.ende(), 0)
        gespeichert = json.loads((roaming() / ".window-state.json").read_text())["main"]
        self.assertEqual((gespeichert["x"], gespeichert["y"], gespeichert["width"],
                          gespeichert["height"]), (100, 50, breite, hoehe))
        self.assertIn("Close", [z.get("ruf") for z in m.seit(0)])

    def test_abmelden_schreibt_die_lage(self):
        m = self.starten()
        m.bereit()
        m.tu(tu="fenster", was="verschieben", x=70, y=60)
        zustand = m.tu(tu="fenster", was="sitzungsende")
        self.assertTrue(m.warten(lambda z: z.get("ereignis") == "sitzungsende")["darf"])
        gespeichert = json.loads((roaming() / ".window-state.json").read_text())["main"]
        self.assertEqual((gespeichert["x"], gespeichert["y"]), (70, 60), zustand)

    def test_zweiter_start_holt_das_fenster_nach_vorn(self):
        m = self.starten()
        m.bereit()
        m.tu(tu="fenster", was="minimieren")
        fokus = len(m.rufe("MoveFocus"))
        zweiter = subprocess.run(["wine", str(self.programm), "--egal"], capture_output=True,
                                 timeout=120, env=dict(os.environ, ORVEL_ATTRAPPE="127.0.0.1:9"))
        self.assertEqual(zweiter.returncode, 0, zweiter.stderr)
        zustand = m.zustand()
        self.assertEqual((zustand["minimiert"], zustand["ansicht_sichtbar"]), (False, True))
        self.assertGreater(len(m.rufe("MoveFocus")), fokus)
        self.assertEqual(log_zeilen().count("start version 1.0.1"), 1)

    # --- zoom and fullscreen, as in a browser --------------------------------
    def test_zoom(self):
        m = self.starten()
        self.zum_dashboard(m)
        plus, minus, block_plus, block_minus, null, block_null = 0xBB, 0xBD, 0x6B, 0x6D, 0x30, 0x60
        for vk, tasten, stufe, erledigt in [
            (plus, {"strg": True}, 1.1, True),
            (block_plus, {"strg": True}, 1.25, True),
            (plus, {"strg": True, "umschalt": True}, 1.5, True),
            (minus, {"strg": True}, 1.25, True),
            (block_minus, {"strg": True}, 1.1, True),
            (null, {"strg": True}, 1.0, True),
            (block_plus, {"strg": True}, 1.1, True),
            (block_null, {"strg": True}, 1.0, True),
            (plus, {"strg": True}, 1.1, True),
            # Without Ctrl, or with AltGr's Alt, the key is the page's.
            (plus, {}, 1.1, False),
            (minus, {"strg": True, "alt": True}, 1.1, False),
        ]:
            with self.subTest(vk=vk, tasten=tasten):
                marke = m.marke()
                zustand = m.tu(tu="taste", vk=vk, **tasten)
                taste = m.warten(lambda z: z.get("ereignis") == "taste", ab=marke)
                self.assertEqual((taste["erledigt"], zustand["zoom"]), (erledigt, stufe))
        # The engine's own Ctrl+wheel: its step, kept as the host's, and
        # never beyond 300 %.
        self.assertEqual(m.tu(tu="rad_zoom", richtung=1)["zoom"], 1.25)
        for _ in range(6):
            zustand = m.tu(tu="rad_zoom", richtung=1)
        self.assertEqual(zustand["zoom"], 3.0)
        for _ in range(4):
            zustand = m.tu(tu="rad_zoom", richtung=-1)
        self.assertEqual(zustand["zoom"], 1.5)
        self.assertEqual(json.loads((roaming() / "zoom.json").read_text()),
                         {"https://acme.dashboard.localhost": 1.5})
        # Kept across the company's pages; another company's has its own.
        for uri, stufe in [(DASHBOARD + "bericht", 1.5), ("https://beta.dashboard.localhost/", 1.0),
                           (DASHBOARD, 1.5)]:
            with self.subTest(uri=uri):
                m.tu(tu="navigation", uri=uri)
                self.assertEqual(m.zustand()["zoom"], stufe)
        # And across a restart; the start page before it at 100 %.
        m.tu(tu="fenster", was="schliessen")
        self.assertEqual(m.ende(), 0)
        m = self.starten()
        m.bereit()
        self.assertEqual(m.zustand()["zoom"], 1.0)
        m.tu(tu="navigation", uri=DASHBOARD)
        self.assertEqual(m.zustand()["zoom"], 1.5)

    def test_browsertasten_bleiben_bei_der_engine(self):
        # Find, print, back and forward are the engine's own on Windows: the
        # host neither takes these keys nor turns the browser's keys off.
        m = self.starten()
        self.zum_dashboard(m)
        for vk, tasten in [(0x46, {"strg": True}), (0x50, {"strg": True}), (0x72, {}),
                           (0x72, {"umschalt": True}), (0x25, {"alt": True}),
                           (0x27, {"alt": True}), (0x74, {})]:
            with self.subTest(vk=vk, tasten=tasten):
                marke = m.marke()
                m.tu(tu="taste", vk=vk, **tasten)
                taste = m.warten(lambda z: z.get("ereignis") == "taste", ab=marke)
                self.assertFalse(taste["erledigt"])
        gesetzt = [z["ruf"] for z in m.seit(0) if z.get("ruf", "").startswith("Settings.")]
        self.assertNotIn("Settings.put_AreBrowserAcceleratorKeysEnabled", gesetzt)

    def test_kaputte_zoom_datei_heisst_100_prozent(self):
        for inhalt in (b"{kaputt", b'{"https://acme.dashboard.localhost": "gross"}',
                       b'{"https://acme.dashboard.localhost": 40}'):
            with self.subTest(inhalt=inhalt):
                daten_leeren()
                roaming().mkdir(parents=True)
                (roaming() / "zoom.json").write_bytes(inhalt)
                m = self.starten()
                self.zum_dashboard(m)
                self.assertEqual(m.zustand()["zoom"], 1.0)
                self.assertEqual(m.tu(tu="taste", vk=0xBB, strg=True)["zoom"], 1.1)
                m.tu(tu="fenster", was="schliessen")
                self.assertEqual(m.ende(), 0)

    @staticmethod
    def deckt_monitor(zustand):
        return zustand["rechteck"] == zustand["monitor"] and not zustand["rahmen"]

    def warten_bis(self, m, bedingung, was):
        ende = time.time() + 15
        while not bedingung(m.zustand()):
            self.assertLess(time.time(), ende, was)
            time.sleep(0.1)
        return m.zustand()

    def test_vollbild(self):
        m = self.starten()
        self.zum_dashboard(m)
        m.tu(tu="fenster", was="verschieben", x=60, y=40)
        normal = m.zustand()["rechteck"]
        # A page's fullscreen covers the monitor; Esc, which the engine
        # handles for the page, gives the window back.
        self.assertTrue(self.deckt_monitor(m.tu(tu="seite_vollbild", an=True)))
        m.tu(tu="taste", vk=0x1B)
        zustand = self.warten_bis(m, lambda z: not self.deckt_monitor(z), "Esc")
        self.assertEqual((zustand["rechteck"], zustand["rahmen"]), (normal, True))
        # F11 leaves a page's fullscreen the page's own way.
        m.tu(tu="seite_vollbild", an=True)
        m.tu(tu="taste", vk=0x7A)
        self.warten_bis(m, lambda z: z["rechteck"] == normal and not z["seite_vollbild"], "F11")
        # F11 in and out of the window's own.
        m.tu(tu="taste", vk=0x7A)
        self.warten_bis(m, self.deckt_monitor, "F11 hinein")
        m.tu(tu="taste", vk=0x7A)
        self.warten_bis(m, lambda z: z["rechteck"] == normal, "F11 hinaus")
        # A browser process that dies in a page's fullscreen takes it along.
        m.tu(tu="seite_vollbild", an=True)
        m.tu(tu="prozess", art=0)
        self.warten_bis(m, lambda z: z["rechteck"] == normal, "nach dem Absturz")
        # Closed in a page's fullscreen: written as it was before it.
        self.geladen(m, 0, "neue Ansicht")
        m.tu(tu="seite_vollbild", an=True)
        m.tu(tu="fenster", was="schliessen")
        self.assertEqual(m.ende(), 0)
        d = json.loads((roaming() / ".window-state.json").read_text())["main"]
        self.assertEqual((d["fullscreen"], d["x"], d["y"]), (False, 60, 40), d)

        # Closed in its own fullscreen: it opens so, and Esc or F11 leave it.
        for taste in (0x1B, 0x7A):
            with self.subTest(taste=taste):
                m = self.starten()
                m.bereit()
                if taste == 0x1B:
                    m.tu(tu="taste", vk=0x7A)
                    self.warten_bis(m, self.deckt_monitor, "F11 hinein")
                    m.tu(tu="fenster", was="schliessen")
                    self.assertEqual(m.ende(), 0)
                    d = json.loads((roaming() / ".window-state.json").read_text())["main"]
                    self.assertEqual((d["fullscreen"], d["x"], d["y"]), (True, 60, 40), d)
                    m = self.starten()
                    m.bereit()
                self.assertTrue(self.deckt_monitor(m.zustand()))
                m.tu(tu="taste", vk=taste)
                self.warten_bis(m, lambda z: z["rechteck"] == normal, "hinaus")
                if taste == 0x1B:
                    m.tu(tu="taste", vk=0x7A)
                    self.warten_bis(m, self.deckt_monitor, "F11 wieder hinein")
                m.tu(tu="fenster", was="schliessen")
                self.assertEqual(m.ende(), 0)
        # Written by hand: left with F11 to the size the file names.
        (roaming() / ".window-state.json").write_text(json.dumps({"main": {
            "width": 1100, "height": 750, "x": 50, "y": 30, "prev_x": 0, "prev_y": 0,
            "maximized": False, "visible": True, "decorated": True, "fullscreen": True}}))
        m = self.starten()
        m.bereit()
        self.assertTrue(self.deckt_monitor(m.zustand()))
        m.tu(tu="taste", vk=0x7A)
        zustand = self.warten_bis(m, lambda z: z["rahmen"], "F11 hinaus")
        self.assertEqual((zustand["innen"], zustand["rechteck"][:2]), ([1100, 750], [50, 30]))

    # --- what pages ask of the machine ------------------------------------------
    def test_erlaubnisse(self):
        m = self.starten()
        self.zum_dashboard(m)
        mitteilung, standort, kamera, zwischenablage, downloads = 4, 3, 2, 6, 7
        for uri, art, stand in [
            (DASHBOARD, mitteilung, "erlaubt"),
            # The engine's own prompt for these.
            (DASHBOARD, standort, "engine"),
            (DASHBOARD, kamera, "engine"),
            (DASHBOARD, zwischenablage, "engine"),
            (DASHBOARD, downloads, "engine"),
            # A foreign frame in the company's page: refused without a prompt.
            ("https://karte.fremd.localhost/", mitteilung, "abgelehnt"),
            ("https://karte.fremd.localhost/", standort, "abgelehnt"),
        ]:
            with self.subTest(uri=uri, art=art):
                marke = m.marke()
                m.tu(tu="erlaubnis", uri=uri, art=art)
                bericht = m.warten(lambda z: z.get("ereignis") == "erlaubnis", ab=marke)
                self.assertEqual(bericht["stand"], stand)
        # A foreign page (if one were ever shown) and the start page: refused.
        for seite in ("https://www.fremd.localhost/", START):
            with self.subTest(seite=seite):
                if seite == START:
                    m.tu(tu="navigation", uri=START)
                else:
                    m.tu(tu="navigation", uri=DASHBOARD)
                marke = m.marke()
                m.tu(tu="erlaubnis", uri=seite, art=mitteilung)
                bericht = m.warten(lambda z: z.get("ereignis") == "erlaubnis", ab=marke)
                self.assertEqual(bericht["stand"], "abgelehnt")

    # --- closing asks the page ----------------------------------------------------
    def test_schliessen_fragt_die_seite(self):
        m = self.starten()
        self.zum_dashboard(m)
        m.tu(tu="fenster", was="verschieben", x=70, y=50)
        m.tu(tu="ungespeichert", an=True)
        vorher = len(log_zeilen())
        # Asked: the engine's dialog; the user stays, and keeps the page.
        marke = m.marke()
        zustand = m.tu(tu="fenster", was="schliessen")
        m.warten(lambda z: z.get("ereignis") == "verlassen_frage", was="Frage", ab=marke)
        self.assertEqual((zustand["fenster"], zustand["quelle"]), (True, DASHBOARD))
        zustand = m.tu(tu="verlassen_antwort", bleiben=True)
        self.assertEqual((zustand["fenster"], zustand["quelle"]), (True, DASHBOARD))
        self.assertNotIn("Close", [z.get("ruf") for z in m.seit(0)])
        # Asked again; the user leaves: the window closes as it is, the blank
        # page neither loaded nor logged.
        marke = m.marke()
        m.tu(tu="fenster", was="schliessen")
        m.warten(lambda z: z.get("ereignis") == "verlassen_frage", was="Frage", ab=marke)
        m.anstossen(tu="verlassen_antwort", bleiben=False)
        self.assertEqual(m.ende(), 0)
        self.assertEqual(log_zeilen()[vorher:], [])
        gespeichert = json.loads((roaming() / ".window-state.json").read_text())["main"]
        self.assertEqual((gespeichert["x"], gespeichert["y"]), (70, 50))

    def test_ohne_frage_der_seite_schliesst_es_sofort(self):
        # A page with nothing unsaved, and a page whose process hangs.
        for haengt in (False, True):
            with self.subTest(haengt=haengt):
                daten_leeren()
                m = self.starten()
                self.zum_dashboard(m)
                if haengt:
                    m.tu(tu="ungespeichert", an=True)
                    m.tu(tu="prozess", art=2)
                m.tu(tu="fenster", was="schliessen")
                self.assertEqual(m.ende(), 0)
                self.assertFalse([z for z in m.seit(0) if z.get("ereignis") == "verlassen_frage"])

    # --- engine failures ------------------------------------------------------
    def test_ausfaelle(self):
        m = self.starten()
        self.zum_dashboard(m)
        # The page's process: the page shown loads again.
        marke = m.marke()
        m.tu(tu="prozess", art=1)
        self.geladen(m, marke, "neu geladen")
        # A second crash so soon: the message with the way back, no loop.
        m.tu(tu="prozess", art=1)
        texte = self.hinweise(m)
        self.assertIn("Die Anzeige ist wiederholt abgestürzt. Bitte laden Sie sie neu.", texte)
        self.assertIn("Neu laden", texte)
        marke = m.marke()
        m.tu(tu="fenster", was="klick", text="Neu laden")
        self.geladen(m, marke, "nach dem Klick")
        self.assertEqual(self.hinweise(m), [])

        # A hung page: said in the window, with a reload; the page stays.
        m.tu(tu="prozess", art=2)
        self.assertIn("Die Seite reagiert nicht. Sie können warten oder sie neu laden.",
                      self.hinweise(m))
        self.assertEqual(m.zustand()["quelle"], DASHBOARD)
        # A frame's, a helper's, the GPU's, a plugin's or an unknown process:
        # the engine restarts them, and the page goes on as it is.
        marke = m.marke()
        for art in range(3, 10):
            m.tu(tu="prozess", art=art)
        m.zustand()
        self.assertFalse([z for z in m.seit(marke) if z.get("ruf") in (
            "Navigate", "Reload", "CreateCoreWebView2Controller", "Close")])

    def test_browser_prozess_weg_baut_die_ansicht_neu(self):
        m = self.starten()
        self.zum_dashboard(m)
        marke = m.marke()
        m.tu(tu="prozess", art=0)
        self.geladen(m, marke, "neue Ansicht")
        neu = m.seit(marke)
        self.assertIn("CreateCoreWebView2Controller", [z.get("ruf") for z in neu])
        dokument = [z for z in neu if z.get("ereignis") == "dokument"][-1]
        self.assertEqual(len(dokument["skripte"]), 3)
        # It answers page calls again.
        self.assertTrue(m.seite_ruft(DASHBOARD, "start_modus")["ok"])
        # The second time so soon: the message, and the button builds it again.
        m.tu(tu="prozess", art=0)
        self.assertIn("Neu laden", self.hinweise(m))
        marke = m.marke()
        m.tu(tu="fenster", was="klick", text="Neu laden")
        self.geladen(m, marke, "nach dem Klick")


if __name__ == "__main__":
    unittest.main()
