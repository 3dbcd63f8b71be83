"""The navigation guard in the real window: what stays, what leaves through
the default programs, and what is refused outright."""
import os
import urllib.parse
import time
import unittest

from pruefstand import BASIS, Pruefstand, warten

PROGRAMM = os.path.abspath(os.environ.get("ORVEL_PROGRAMM", "build/demo/src/orvel-desktop"))
FIRMA = f"https://acme.{BASIS}"
FREMD = "https://www.fremd.localhost"

# szenario, final page (None: the scenario page itself), log lines that must
# appear, URLs the default programs must receive (exactly, in order).
FAELLE = [
    ("klick:intern", f"{FIRMA}/seite2", [f"navigation {FIRMA}/seite2"], []),
    ("klick:blank-intern", f"{FIRMA}/seite2?blank=1", [f"navigation {FIRMA}/seite2?blank=1"], []),
    ("open:/seite2?open=1", f"{FIRMA}/seite2?open=1", [f"navigation {FIRMA}/seite2?open=1"], []),
    ("klick:weiter-intern", f"{FIRMA}/seite2?umgeleitet=1",
     [f"navigation {FIRMA}/weiter-intern", f"navigation {FIRMA}/seite2?umgeleitet=1"], []),
    # Fails (its certificate is trusted for no such host): a start and no
    # finish line; the window says so itself, not with the engine's page.
    (f"ort:https://unbekannt.{BASIS}/", None,
     [f"navigation https://unbekannt.{BASIS}/", f"seite start https://unbekannt.{BASIS}/"], []),
    (f"ort:http://acme.{BASIS}/", None,
     [f"navigation blockiert http://acme.{BASIS}/"], [f"http://acme.{BASIS}/"]),
    (f"ort:https://{BASIS}/", None, [f"navigation blockiert https://{BASIS}/"], [f"https://{BASIS}/"]),
    (f"ort:{FREMD}/", None, [f"navigation blockiert {FREMD}/"], [f"{FREMD}/"]),
    ("klick:weiter-fremd", None,
     [f"navigation {FIRMA}/weiter-fremd", f"navigation blockiert {FREMD}/umgeleitet"],
     [f"{FREMD}/umgeleitet"]),
    ("klick:fremd", None, [], [f"{FREMD}/"]),
    ("strgklick:intern", None, [], [f"{FIRMA}/seite2"]),  # the link-opening service
    ("klick:blank-fremd", None, [], [f"{FREMD}/blank"]),
    (f"open:{FREMD}/open", None, [], [f"{FREMD}/open"]),
    ("klick:mail", None, [], [f"mailto:hilfe@{BASIS}"]),
    ("klick:tel", None, [], ["tel:+4930123456"]),
    ("ort:mailto:info@example.com", None, ["navigation blockiert mailto:info@example.com"],
     ["mailto:info@example.com"]),
    ("ort:tel:+4989", None, ["navigation blockiert tel:+4989"], ["tel:+4989"]),
    ("ort:file:///etc/hostname", None, [], []),
    ("ort:javascript:void(0)", None, [], []),
    (f"ort:https://acme.{BASIS}@www.fremd.localhost/", None,
     [f"navigation blockiert https://acme.{BASIS}@www.fremd.localhost/"],
     [f"https://acme.{BASIS}@www.fremd.localhost/"]),
    ("rahmen:oben=1", None, [], None),  # engine or guard may stop it; nothing foreign commits
    ("rahmen:innen=1", None, [], []),
    # Refused before the request leaves: the form's data never reaches the
    # foreign host, and a foreign hop that would redirect to another company
    # is never taken.
    (f"formular:{FREMD}/formular", None, [f"navigation blockiert {FREMD}/formular"],
     [f"{FREMD}/formular"]),
    (f"ort:{FREMD}/weiter-zu-beta", None, [f"navigation blockiert {FREMD}/weiter-zu-beta"],
     [f"{FREMD}/weiter-zu-beta"]),
    ("ort:data:text/html,hallo", None, ["navigation blockiert data:text/html,hallo"], []),
    ("ort:about:blank", "about:blank",
     ["navigation about:blank", "seite start about:blank", "seite fertig about:blank"], []),
    # A dashboard page that never answers: its start is logged, nothing more.
    ("ort:/haengen", None, [f"navigation {FIRMA}/haengen", f"seite start {FIRMA}/haengen"], []),
]


class Navigation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.p = Pruefstand(PROGRAMM)

    @classmethod
    def tearDownClass(cls):
        cls.p.aufraeumen()

    def test_tabelle(self):
        p = self.p
        for szenario, final, zeilen, geoeffnet in FAELLE:
            with self.subTest(szenario=szenario):
                start = f"{FIRMA}/?szenario={urllib.parse.quote(szenario, safe=':/')}"
                log_vorher = p.starten_auf(start)
                warten(lambda: p.server_ereignisse("szenario"), was="Szenario gespielt")
                if geoeffnet:
                    warten(lambda: len(p.geoeffnet()) >= len(geoeffnet), was="Öffner")
                if final:
                    warten(lambda: p.zuletzt_fertig() == final, was=f"Seite {final}")
                time.sleep(1.5)  # room for anything that should not happen
                log = p.log_zeilen()[log_vorher:]
                if final is None and not [z for z in zeilen if z.startswith("seite start")]:
                    # Refused or handed out: the page stays, alive, as it was.
                    gespielt = p.server_ereignisse("szenario")[0]["zeit"]
                    self.assertTrue([e for e in p.server_ereignisse("noch-da")
                                     if e["zeit"] > gespielt + 1], log)
                self.assertEqual(p.zuletzt_fertig(), final or start, log)
                for zeile in zeilen:
                    self.assertIn(zeile, log)
                if geoeffnet is not None:
                    self.assertEqual(p.geoeffnet(), geoeffnet, log)
                self.assertEqual(p.server_ereignisse("fremd-geladen"), [])
                self.assertEqual([e for e in p.server_ereignisse()
                                  if e.get("host") == "www.fremd.localhost"], [])
                self.assertEqual([e for e in p.server_ereignisse("anfrage")
                                  if e["host"] == f"beta.{BASIS}"], [])
                self.assertFalse([z for z in log if z.startswith("seite")
                                  and z.split(" ", 2)[2].startswith(FREMD)], log)
                if szenario == "rahmen:innen=1":
                    warten(lambda: [e for e in p.server_ereignisse("anfrage")
                                    if e["pfad"] == "/rahmen?schritt=2"], was="Rahmen navigiert")
                p.beenden()


if __name__ == "__main__":
    unittest.main()
