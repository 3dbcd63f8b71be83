"""The shell on a Wayland desktop: first start to the dashboard, a second
start that brings the window forward with its launcher's token, the size
and place kept across a restart, a crashed page reloaded."""
import json
import os
import signal
import time
import unittest

from pruefstand import BASIS, Pruefstand, prozesse, warten
from wayland import Wayland

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
HOLER = os.environ.get("ORVEL_TOKEN_HOLER", "build/demo/tests/orvel_aktivierung_holen")
BILDER = os.environ.get("ORVEL_BILDER")


class AufWayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.w = Wayland()

    @classmethod
    def tearDownClass(cls):
        cls.w.beenden()

    def setUp(self):
        self.p = Pruefstand(PROGRAMM, wayland=self.w)
        self.addCleanup(self.p.aufraeumen)

    def geladen(self, label, anzahl=1):
        return warten(lambda: [e for e in self.p.server_ereignisse("geladen")
                               if e["host"] == f"{label}.{BASIS}"][anzahl - 1:],
                      zeit=30, was=f"Dashboard {label} geladen")[0]

    def fenster(self):
        return warten(lambda: self.w.fenster(), was="Fenster auf Wayland")[0]

    def schliessen(self, shell):
        self.w.swaymsg("[title=\"^Orvel Dashboard$\"] kill")
        self.assertEqual(shell.wait(15), 0)

    def test_erster_start_firma_und_dashboard(self):
        shell = self.p.starten()
        warten(lambda: "seite fertig orvel://localhost/index.html" in self.p.log_zeilen(),
               was="Startseite")
        warten(lambda: self.w.fokussiert(), was="Fenster fokussiert")
        time.sleep(0.5)
        self.w.tippen("acme")
        self.w.tasten("Return")
        seite = self.geladen("acme")
        self.assertEqual(seite["desktop"], {"version": "1.0.1", "plattform": "linux"})
        with open(self.p.firma_json) as f:
            self.assertEqual(json.load(f), {"url": f"https://acme.{BASIS}"})
        if BILDER:
            self.w.bildschirmfoto(os.path.join(BILDER, "wayland-dashboard.png"))
        self.schliessen(shell)

    def test_zweiter_start_mit_token_holt_das_fenster_nach_vorn(self):
        self.p.firma_setzen(f"https://acme.{BASIS}")
        self.p.starten()
        self.geladen("acme")
        warten(lambda: self.w.fokussiert(), was="Fenster fokussiert")
        anderes = self.w.anderes_fenster()
        self.addCleanup(anderes.kill)
        self.assertFalse(self.w.fokussiert())

        # Without a token the compositor keeps the focus where it is.
        self.assertEqual(self.p.starten().wait(12), 0)
        time.sleep(1)
        self.assertFalse(self.w.fokussiert(), "ohne Token nach vorn: der Test prüft nichts")

        self.p.umgebung_extra["XDG_ACTIVATION_TOKEN"] = self.w.token(HOLER)
        self.assertEqual(self.p.starten().wait(12), 0)
        warten(lambda: self.w.fokussiert(), was="Fenster mit dem Token fokussiert")
        self.assertEqual(len(self.w.fenster()), 1)

    def test_groesse_und_ort_bleiben_ueber_einen_neustart(self):
        # The place an X11 session wrote: Wayland says none, so it stays.
        os.makedirs(self.p.daten, exist_ok=True)
        with open(self.p.geometrie_datei, "w") as f:
            json.dump({"main": {"width": 1100, "height": 760, "x": 240, "y": 130,
                                "prev_x": 240, "prev_y": 130, "maximized": False,
                                "visible": True, "decorated": True, "fullscreen": False}}, f)
        self.p.firma_setzen(f"https://acme.{BASIS}")
        shell = self.p.starten()
        self.geladen("acme")
        rect = self.fenster()["rect"]
        self.assertEqual((rect["width"], rect["height"]), (1100, 760))
        self.w.swaymsg("[title=\"^Orvel Dashboard$\"] resize set 1200 800")
        warten(lambda: self.fenster()["rect"]["width"] == 1200, was="neue Größe")
        time.sleep(0.5)
        self.schliessen(shell)
        with open(self.p.geometrie_datei) as f:
            z = json.load(f)["main"]
        self.assertEqual((z["width"], z["height"], z["x"], z["y"]), (1200, 800, 240, 130))

        self.p.starten()
        self.geladen("acme", 2)
        warten(lambda: (self.fenster()["rect"]["width"], self.fenster()["rect"]["height"])
               == (1200, 800), was="Größe wiederhergestellt")

    def test_ohne_datei_schreibt_er_die_mitte_nicht_die_ecke(self):
        self.p.firma_setzen(f"https://acme.{BASIS}")
        shell = self.p.starten()
        self.geladen("acme")
        time.sleep(0.5)
        self.schliessen(shell)
        with open(self.p.geometrie_datei) as f:
            z = json.load(f)["main"]
        self.assertEqual((z["x"], z["y"]), ((1600 - z["width"]) // 2, (1000 - z["height"]) // 2))

    def test_abgestuerzte_seite_laedt_neu(self):
        self.p.firma_setzen(f"https://acme.{BASIS}")
        shell = self.p.starten()
        self.geladen("acme")
        [pid] = warten(lambda: prozesse(shell), was="Web-Prozess")
        os.kill(pid, signal.SIGKILL)
        self.geladen("acme", 2)
        self.assertIsNone(shell.poll())


if __name__ == "__main__":
    unittest.main()
