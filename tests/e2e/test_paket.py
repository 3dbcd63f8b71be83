"""The Debian package as a Linux user meets it: checked by lintian and
appstreamcli, installed with apt, started with the menu's command, updated
from 1.0.1 to 1.0.2 through the demo release server and the system's package
tool, and removed again. A user whose admin prompt fails keeps the running
version and reads why in the update bar."""
import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

from pruefstand import BASIS, WURZEL, Pruefstand, warten
from wayland import Wayland

ALT = os.environ.get("ORVEL_DEB") or os.path.join(WURZEL, "build/deb/orvel-desktop_1.0.1_amd64.deb")
NEU = os.environ.get("ORVEL_DEB_NEU") or os.path.join(WURZEL, "build/deb-neu/orvel-desktop_1.0.2_amd64.deb")
SCHLUESSEL = os.environ.get("ORVEL_DEMO_SCHLUESSEL") or os.path.join(WURZEL, "build/schluessel/demo.key")
EINTRAG = "/usr/share/applications/de.orvel.dashboard.desktop"
FEHLER_ANFANG = "Installation gerade nicht möglich (Das Paket ließ sich nicht installieren: "


def apt(*argumente):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-q", *argumente],
                          env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL)


def installierte_version():
    r = subprocess.run(["dpkg-query", "-W", "-f=${Status} ${Version}", "orvel-desktop"],
                       capture_output=True, text=True)
    return r.stdout.split()[-1] if r.stdout.startswith("install ok installed") else None


@unittest.skipUnless(os.path.exists(ALT) and os.path.exists(NEU), "keine Debian-Pakete gebaut")
class Paket(unittest.TestCase):
    def test_lintian_und_appstream_ohne_befund(self):
        for deb in (ALT, NEU):
            with self.subTest(deb=os.path.basename(deb)):
                r = subprocess.run(["lintian", "--fail-on", "error,warning", deb],
                                   capture_output=True, text=True)
                befunde = [z for z in r.stdout.splitlines() if z[:2] in ("E:", "W:")]
                self.assertEqual((r.returncode, befunde), (0, []), r.stdout + r.stderr)
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(["dpkg-deb", "-x", ALT, tmp], check=True)
            r = subprocess.run(["appstreamcli", "validate", "--no-net",
                                os.path.join(tmp, "usr/share/metainfo/de.orvel.dashboard.metainfo.xml")],
                               capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            inhalt = subprocess.run(["dpkg-deb", "-c", ALT], capture_output=True, text=True).stdout
            for pfad in ("./usr/bin/orvel-desktop", "./usr/lib/de.orvel.dashboard/vorposten/orvel-vorposten.so",
                         "." + EINTRAG, "./usr/share/icons/hicolor/256x256/apps/de.orvel.dashboard.png",
                         "./usr/share/man/man1/orvel-desktop.1.gz"):
                self.assertIn(pfad, inhalt)


@unittest.skipUnless(os.path.exists(ALT) and os.path.exists(NEU) and os.path.exists(SCHLUESSEL),
                     "keine Debian-Pakete gebaut")
@unittest.skipUnless(os.getuid() == 0, "apt-get installiert nur als root")
class Installiert(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if installierte_version():
            raise unittest.SkipTest("orvel-desktop ist auf dieser Maschine schon installiert")
        r = apt("install", ALT)
        if r.returncode != 0:
            raise AssertionError("apt-get install: " + r.stdout[-2000:] + r.stderr[-2000:])
        cls.releases = tempfile.mkdtemp(prefix="orvel-deb-releases-")
        os.chmod(cls.releases, 0o755)
        ziel = os.path.join(cls.releases, os.path.basename(NEU))
        shutil.copy(NEU, ziel)
        subprocess.run([sys.executable, os.path.join(WURZEL, "tools", "release.py"), "--datei", ziel,
                        "--version", "1.0.2", "--plattform", "linux-x86_64-deb",
                        "--schluessel", SCHLUESSEL, "--pub", os.path.splitext(SCHLUESSEL)[0] + ".pub",
                        "--url", f"https://updates.{BASIS}/desktop/{os.path.basename(NEU)}",
                        "--ausgabe", cls.releases], check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.releases, ignore_errors=True)
        r = apt("purge", "orvel-desktop")
        assert r.returncode == 0, r.stdout + r.stderr
        assert installierte_version() is None
        assert not os.path.exists("/usr/bin/orvel-desktop")

    def menuebefehl(self):
        """The program the menu entry starts (its Exec line, without field
        codes), as the desktop's launcher finds it on PATH."""
        eintrag = configparser.ConfigParser(interpolation=None)
        eintrag.read(EINTRAG, encoding="utf-8")
        befehl = [t for t in shlex.split(eintrag["Desktop Entry"]["Exec"]) if not t.startswith("%")]
        self.assertEqual(len(befehl), 1, befehl)
        return shutil.which(befehl[0])

    def leiste(self, p):
        return [e["text"] for e in p.server_ereignisse("leiste")]

    def test_1_ein_nutzer_ohne_adminrechte_behaelt_seine_version(self):
        """No admin prompt can answer here (no agent, and the user is not an
        administrator): the update bar says why, and 1.0.1 runs on."""
        w = Wayland()
        self.addCleanup(w.beenden)
        p = Pruefstand(self.menuebefehl(), releases=self.releases, wayland=w)
        self.addCleanup(p.aufraeumen)
        p.firma_setzen(f"https://acme.{BASIS}/?szenario=installieren:")
        shell = p.starten()
        satz = warten(lambda: [t for t in self.leiste(p) if t.startswith(FEHLER_ANFANG)],
                      zeit=60, was="Fehlersatz")[0]
        self.assertTrue(satz.endswith("). Bitte später über das Menü „Dashboard → Nach Hüllen-Update "
                                      "suchen“ erneut."), satz)
        self.assertGreater(len(satz), len(FEHLER_ANFANG) + 60, "der Satz nennt den Grund")
        self.assertEqual(installierte_version(), "1.0.1")
        self.assertIsNone(shell.poll())
        self.assertEqual(p.log_zeilen().count("start version 1.0.1"), 1)

    def test_2_update_ueber_das_paketwerkzeug(self):
        p = Pruefstand(self.menuebefehl(), releases=self.releases)
        self.addCleanup(p.aufraeumen)
        p.firma_setzen(f"https://acme.{BASIS}/?szenario=installieren:")
        p.starten()
        warten(lambda: "start version 1.0.2" in p.log_zeilen(), zeit=180, was="neue Version läuft")
        self.assertIn("Installiert — die App startet neu …", self.leiste(p))
        self.assertEqual(installierte_version(), "1.0.2")
        seite = warten(lambda: [e for e in p.server_ereignisse("geladen")
                                if (e.get("desktop") or {}).get("version") == "1.0.2"], was="1.0.2")
        self.assertEqual(seite[0]["anzeige"], "Läuft als Desktop-App 1.0.2")
        # The same process, now the packaged 1.0.2, and nothing left behind.
        self.assertEqual(len(p.shells), 1)
        self.assertIsNone(p.shells[0].poll())
        self.assertEqual([n for n in os.listdir("/usr/bin") if "orvel" in n], ["orvel-desktop"])


if __name__ == "__main__":
    unittest.main()
