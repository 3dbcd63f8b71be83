"""The real window when its page's process crashes or hangs: a crashed page
loads again by itself; a second crash soon after, or a hung page, shows a
notice with "Neu laden" above the page, and the way back works."""
import os
import signal
import subprocess
import time
import unittest

from pruefstand import BASIS, Pruefstand, prozesse, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))


def web_prozesse(shell):
    return prozesse(shell)


class Ausfall(unittest.TestCase):
    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def ladungen(self):
        """How often the dashboard has reported itself loaded."""
        return len([e for e in self.p.server_ereignisse("geladen") if e["host"] == f"acme.{BASIS}"])

    def geladen(self, anzahl):
        return warten(lambda: self.ladungen() >= anzahl, zeit=30,
                      was=f"Dashboard zum {anzahl}. Mal geladen")

    def dashboard(self):
        """The shell on the dashboard; it and the top strip's colour without
        a notice."""
        self.p.starten_auf(f"https://acme.{BASIS}")
        self.geladen(1)
        time.sleep(1)
        return self.p.shells[-1], self.streifen()

    def streifen(self):
        """The mean colour of the window's top strip, where the notice goes."""
        g = self.p.geometrie()
        bild = self.p.bildschirmfoto(os.path.join(self.p.tmp, "streifen.png"))
        r = subprocess.run(["convert", bild, "-crop", f"{g['WIDTH'] // 2}x30+{g['X']}+{g['Y']}",
                            "-format", "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]", "info:"],
                           capture_output=True, text=True, check=True)
        return [round(float(x), 2) for x in r.stdout.split()]

    def abstuerzen(self, shell):
        [pid] = warten(lambda: web_prozesse(shell), was="Web-Prozess")
        os.kill(pid, signal.SIGKILL)
        warten(lambda: pid not in web_prozesse(shell), was="Web-Prozess beendet")

    def test_absturz_laedt_neu_und_der_zweite_zeigt_den_weg_zurueck(self):
        shell, ohne = self.dashboard()
        # The page's process killed: the page comes back by itself.
        self.abstuerzen(shell)
        self.geladen(2)
        # Again so soon: no loop; the notice says so and waits for the user.
        self.abstuerzen(shell)
        time.sleep(2)
        self.assertNotEqual(self.streifen(), ohne, "kein Hinweis zu sehen")
        self.assertEqual(self.ladungen(), 2, "lädt von selbst weiter")
        # "Neu laden" has the focus: Return is the way back.
        self.p.tasten("Return")
        self.geladen(3)
        time.sleep(1)
        self.assertEqual(self.streifen(), ohne, "der Hinweis bleibt")
        self.assertIsNone(shell.poll())

    def test_absturz_der_startseite_laedt_sie_neu(self):
        start = "seite fertig orvel://localhost/index.html"
        shell = self.p.starten()
        warten(lambda: start in self.p.log_zeilen(), was="Startseite")
        time.sleep(1)
        self.abstuerzen(shell)
        warten(lambda: self.p.log_zeilen().count(start) >= 2, was="Startseite neu geladen")
        self.assertIsNone(shell.poll())

    def test_haengende_seite_wird_gemeldet_bis_sie_wieder_antwortet(self):
        shell, ohne = self.dashboard()
        [pid] = web_prozesse(shell)
        os.kill(pid, signal.SIGSTOP)
        try:
            # The engine asks the page now and then; a stopped one does not
            # answer. A key press makes it ask at once.
            self.p.tasten("a")
            warten(lambda: self.streifen() != ohne, zeit=40, schritt=1, was="Hinweis")
        finally:
            os.kill(pid, signal.SIGCONT)
        self.p.tasten("a")
        warten(lambda: self.streifen() == ohne, zeit=40, schritt=1, was="Hinweis verschwindet")
        # The same page, not loaded again.
        self.assertEqual(self.ladungen(), 1)


class VerbindungWeg(unittest.TestCase):
    """The dashboard's server gone while the window shows it: a reload says so
    in the window under the address that failed, and the way back works."""

    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)
        self.p.starten_auf(f"https://acme.{BASIS}")
        self.geladen(f"https://acme.{BASIS}/", 1)
        warten(lambda: self.p.zuletzt_fertig() == f"https://acme.{BASIS}/", was="Dashboard fertig")
        self.shell = self.p.shells[-1]

    def ladungen(self, host=f"acme.{BASIS}"):
        return [e["seite"] for e in self.p.server_ereignisse("geladen") if e["host"] == host]

    def geladen(self, seite, anzahl, host=f"acme.{BASIS}"):
        warten(lambda: self.ladungen(host).count(seite) >= anzahl, zeit=30,
               was=f"{seite} zum {anzahl}. Mal geladen")

    @staticmethod
    def warnung_zu_sehen(bild):
        """Whether the start page's red notice box is on screen: the share
        of the picture in its colour (light theme)."""
        r = subprocess.run(["convert", bild, "-fill", "black", "+opaque", "srgb(253,236,234)",
                            "-fill", "white", "-opaque", "srgb(253,236,234)", "-format",
                            "%[fx:mean]", "info:"], capture_output=True, text=True, check=True)
        return float(r.stdout) > 0.01

    def verbindung_weg(self, taste):
        """Stops the server, reloads with `taste`, and checks what the user
        sees: the start page's "Keine Verbindung" in place of the page."""
        self.p.server_stoppen()
        vorher = len(self.p.log_zeilen())
        self.p.tasten(taste)
        warten(lambda: f"seite start https://acme.{BASIS}/" in self.p.log_zeilen()[vorher:],
               was="neuer Versuch")
        time.sleep(2)
        bild = self.p.bildschirmfoto(os.path.join(self.p.tmp, f"offline-{taste}.png"))
        self.assertTrue(self.warnung_zu_sehen(bild), "kein „Keine Verbindung“ zu sehen")
        return bild, self.p.log_zeilen()[vorher:]

    def test_netzprozess_weg(self):
        # The engine starts a new network process; what the shell set on the
        # old one (the trusted certificate here) holds for it too.
        [pid] = prozesse(self.shell, "WebKitNetworkPr")
        os.kill(pid, signal.SIGKILL)
        warten(lambda: pid not in prozesse(self.shell, "WebKitNetworkPr"), was="Netzprozess weg")
        time.sleep(1)
        self.p.tasten("F5")
        self.geladen(f"https://acme.{BASIS}/", 2)
        warten(lambda: self.p.zuletzt_fertig() == f"https://acme.{BASIS}/", was="fertig")
        self.assertIsNone(self.shell.poll())

    def test_neu_laden_ohne_server_zeigt_keine_verbindung_und_erneut_versuchen_hilft(self):
        bild, log = self.verbindung_weg("ctrl+r")
        # A failed load finished no page.
        self.assertEqual(log, [f"navigation https://acme.{BASIS}/", f"seite start https://acme.{BASIS}/"])
        self.p.server_starten()
        # "Erneut versuchen" has the focus.
        self.p.tasten("Return")
        self.geladen(f"https://acme.{BASIS}/", 2)
        time.sleep(1)
        self.assertFalse(self.warnung_zu_sehen(self.p.bildschirmfoto(bild)))
        self.assertIn(f"seite fertig https://acme.{BASIS}/", self.p.log_zeilen()[-2:])
        self.assertIsNone(self.shell.poll())

    def test_f5_ohne_server_und_die_seite_kommt_von_selbst_wieder(self):
        self.verbindung_weg("F5")
        self.p.server_starten()
        # No key: the page finds the dashboard answering again by itself.
        self.geladen(f"https://acme.{BASIS}/", 2)

    def test_andere_firma_aus_keine_verbindung(self):
        self.verbindung_weg("ctrl+r")
        self.p.server_starten()
        self.p.tasten("Tab", "Return")
        time.sleep(1)
        self.p.tasten("ctrl+a")
        self.p.tippen("beta")
        self.p.tasten("Return")
        self.geladen(f"https://beta.{BASIS}/", 1, host=f"beta.{BASIS}")
        with open(self.p.firma_json) as f:
            self.assertIn(f"https://beta.{BASIS}", f.read())


class StartUnterWidrigenUmstaenden(unittest.TestCase):
    """Odd folders at start: the window still comes up and reaches the
    dashboard (a page call, start_modus, leads there), and the guard still
    keeps foreign pages out."""

    def setUp(self):
        self.p = Pruefstand(PROGRAMM)
        self.addCleanup(self.p.aufraeumen)

    def einhaengen(self, ordner, optionen):
        """A tmpfs at `ordner`, unmounted after the test."""
        os.makedirs(ordner, exist_ok=True)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", optionen, "tmpfs", ordner],
                           capture_output=True)
        if r.returncode != 0:
            self.skipTest("tmpfs lässt sich hier nicht einhängen: " + r.stderr.decode().strip())
        self.addCleanup(subprocess.run, ["umount", "-l", ordner])

    def voll(self, ordner):
        """Fills the file system under `ordner` up to the last byte."""
        subprocess.run(["dd", "if=/dev/zero", f"of={os.path.join(ordner, 'fuellung')}", "bs=4k"],
                       capture_output=True)

    def dashboard_erreicht(self, fremd_auch=True):
        url = f"https://acme.{BASIS}"
        if fremd_auch:
            url += "/?szenario=ort:https://www.fremd.localhost/"
        self.p.starten_auf(url)
        warten(lambda: [e for e in self.p.server_ereignisse("geladen")
                        if e["host"] == f"acme.{BASIS}"], zeit=30, was="Dashboard")
        if fremd_auch:
            warten(lambda: self.p.server_ereignisse("szenario"), was="Szenario")
            time.sleep(2)
            self.assertEqual(self.p.server_ereignisse("fremd-geladen"), [])
        self.assertIsNone(self.p.shells[-1].poll())

    def ausgabe(self):
        with open(os.path.join(self.p.tmp, "shell-0.txt"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def test_cache_noexec_voll_und_schreibgeschuetzt(self):
        for art, optionen, fuellen in [("noexec", "noexec,size=4m", False),
                                       ("voll", "size=64k", True),
                                       ("schreibgeschützt", "ro,size=64k", False)]:
            with self.subTest(art=art):
                cache = os.path.join(self.p.tmp, "cache-" + art.replace("ü", "ue"))
                self.einhaengen(cache, optionen)
                if fuellen:
                    self.voll(cache)
                self.p.umgebung_extra = {"XDG_CACHE_HOME": cache}
                self.dashboard_erreicht()
                self.assertIn("der Vorposten der Webprozesse fehlt", self.ausgabe())
                self.p.beenden()

    def test_installiert_neben_dem_programm(self):
        # Installed, the program finds its outpost beside it and needs no
        # cache that may run code.
        bau = os.path.dirname(os.path.dirname(PROGRAMM))
        ziel = os.path.join(self.p.tmp, "installiert")
        subprocess.run(["cmake", "--install", bau, "--prefix", ziel], check=True,
                       capture_output=True)
        self.p.programm = os.path.join(ziel, "bin", os.path.basename(PROGRAMM))
        cache = os.path.join(self.p.tmp, "cache")
        self.einhaengen(cache, "noexec,size=4m")
        self.p.umgebung_extra = {"XDG_CACHE_HOME": cache}
        self.dashboard_erreicht()
        self.assertNotIn("Vorposten", self.ausgabe())
        # Decided before the request left: the foreign host saw nothing.
        self.assertEqual([e for e in self.p.server_ereignisse()
                          if e.get("host") == "www.fremd.localhost"], [])

    def test_home_voll(self):
        # The folders and the company are in place; then the disk is full.
        inhalt = os.path.join(self.p.tmp, "home-inhalt")
        self.p.firma_setzen(f"https://acme.{BASIS}")
        os.rename(self.p.home, inhalt)
        self.einhaengen(self.p.home, "size=2m")
        subprocess.run(["cp", "-a", inhalt + "/.", self.p.home], check=True)
        self.voll(self.p.home)
        self.p.starten()
        warten(lambda: [e for e in self.p.server_ereignisse("geladen")
                        if e["host"] == f"acme.{BASIS}"], zeit=30, was="Dashboard")
        with open(self.p.firma_json) as f:
            self.assertIn(f"https://acme.{BASIS}", f.read())

    def test_home_ohne_utf8_namen(self):
        neu = os.fsdecode(os.fsencode(self.p.tmp) + b"/h\xe9me")
        os.rename(self.p.home, neu)
        self.p.home = neu
        self.p.config = os.path.join(neu, ".config")
        self.p.data = os.path.join(neu, ".local", "share")
        self.dashboard_erreicht()


if __name__ == "__main__":
    unittest.main()
