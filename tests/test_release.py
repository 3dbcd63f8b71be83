"""tools/release.py against real minisign keys and real program files: what
it publishes, and the one-line refusal every bad input gets."""
import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

WURZEL = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
WERKZEUG = os.path.join(WURZEL, "tools", "release.py")


def pe(maschine=0x8664):
    kopf = bytearray(b"MZ" + b"\0" * 126)
    struct.pack_into("<I", kopf, 60, 64)
    kopf[64:70] = b"PE\0\0" + struct.pack("<H", maschine)
    return bytes(kopf)


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="orvel-release-")
        cls.pub, cls.sec = (os.path.join(cls.tmp, n) for n in ("k.pub", "k.key"))
        subprocess.run(["minisign", "-G", "-W", "-p", cls.pub, "-s", cls.sec], check=True,
                       stdout=subprocess.DEVNULL)
        cls.programm = os.path.join(cls.tmp, "orvel-desktop")
        shutil.copy("/bin/true", cls.programm)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def datei(self, name, inhalt):
        pfad = os.path.join(self.tmp, name)
        with open(pfad, "wb") as f:
            f.write(inhalt)
        return pfad

    def rufen(self, *zusatz, datei=None, version="1.0.2", schluessel=None, pub=None, eingabe=None):
        ausgabe = os.path.join(self.tmp, "aus")
        shutil.rmtree(ausgabe, ignore_errors=True)
        r = subprocess.run([sys.executable, WERKZEUG, "--datei", datei or self.programm, "--version", version,
                            "--schluessel", schluessel or self.sec, "--pub", pub or self.pub,
                            "--url", "https://orvel.de/desktop/orvel-desktop", "--ausgabe", ausgabe, *zusatz],
                           input=eingabe, capture_output=True, text=True)
        manifest = os.path.join(ausgabe, "latest.json")
        if not os.path.exists(manifest):
            return r, None
        with open(manifest, encoding="utf-8") as f:
            return r, json.load(f)

    def test_veroeffentlicht_und_die_signatur_haelt(self):
        r, m = self.rufen("--notes", "Neu: alles", version="v1.0.2")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(m["version"], "1.0.2")
        eintrag = m["platforms"]["linux-x86_64"]
        sig = self.datei("sig", __import__("base64").b64decode(eintrag["signature"]))
        v = subprocess.run(["minisign", "-V", "-p", self.pub, "-m", self.programm, "-x", sig],
                           capture_output=True, text=True)
        self.assertEqual(v.returncode, 0)
        self.assertIn("version:1.0.2\tfile:orvel-desktop", v.stdout)

    def test_windows_setup_programm(self):
        r, m = self.rufen("--plattform", "windows-x86_64-nsis", datei=self.datei("setup.exe", pe()))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("windows-x86_64-nsis", m["platforms"])

        # A zip archive whose first .exe is the setup program, after some text.
        puffer = io.BytesIO()
        with zipfile.ZipFile(puffer, "w") as z:
            z.writestr("LIESMICH.txt", "Text")
            z.writestr("setup.exe", pe())
        r, m = self.rufen("--plattform", "windows-x86_64-nsis",
                          datei=self.datei("setup.zip", puffer.getvalue()))
        self.assertEqual(r.returncode, 0, r.stderr)

    def deb(self, arch="amd64"):
        """A real Debian package, built by dpkg-deb."""
        baum = os.path.join(self.tmp, f"deb-{arch}")
        os.makedirs(os.path.join(baum, "DEBIAN"), exist_ok=True)
        with open(os.path.join(baum, "DEBIAN", "control"), "w") as f:
            f.write(f"Package: orvel-desktop\nVersion: 1.0.2\nArchitecture: {arch}\n"
                    "Maintainer: Orvel <desktop@orvel.de>\nDescription: test\n")
        pfad = os.path.join(self.tmp, f"orvel-desktop_1.0.2_{arch}.deb")
        subprocess.run(["dpkg-deb", "--root-owner-group", "-b", baum, pfad], check=True,
                       stdout=subprocess.DEVNULL)
        return pfad

    def test_debian_paket(self):
        r, m = self.rufen("--plattform", "linux-x86_64-deb", datei=self.deb())
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(list(m["platforms"]), ["linux-x86_64-deb"])
        for zusatz, datei, text in [
                (("--plattform", "linux-x86_64"), self.deb(), "ist ein Debian-Paket"),
                (("--plattform", "linux-x86_64-deb"), self.programm, "kein Debian-Paket"),
                (("--plattform", "linux-x86_64-deb"), self.deb("arm64"), "kein Debian-Paket für"),
                (("--plattform", "windows-x86_64-deb"), self.deb(), "nur für linux")]:
            with self.subTest(zusatz=zusatz, datei=datei):
                r, m = self.rufen(*zusatz, datei=datei)
                self.assertNotEqual(r.returncode, 0)
                self.assertIsNone(m)
                self.assertIn(text, r.stderr)
                self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)

    def test_schluessel_mit_passwort(self):
        pub, sec = (os.path.join(self.tmp, n) for n in ("p.pub", "p.key"))
        subprocess.run(["minisign", "-G", "-f", "-p", pub, "-s", sec], input="geheim\ngeheim\n",
                       text=True, check=True, capture_output=True)
        r, m = self.rufen(schluessel=sec, pub=pub, eingabe="geheim\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        r, m = self.rufen(schluessel=sec, pub=pub, eingabe="falsch\n")
        self.assertNotEqual(r.returncode, 0)
        self.assertIsNone(m)

    def test_schlechte_eingaben_eine_zeile_und_kein_manifest(self):
        fremd_pub, fremd_sec = (os.path.join(self.tmp, n) for n in ("f.pub", "f.key"))
        subprocess.run(["minisign", "-G", "-W", "-f", "-p", fremd_pub, "-s", fremd_sec], check=True,
                       stdout=subprocess.DEVNULL)
        with open(self.programm, "rb") as f:
            elf = f.read()
        objekt = self.datei("objekt.o", elf[:16] + b"\x01\x00" + elf[18:])
        puffer = io.BytesIO()
        with zipfile.ZipFile(puffer, "w") as z:
            z.writestr("LIESMICH.txt", "Text")
        nur_text = puffer.getvalue()
        faelle = [
            ({"version": "１.0.2"}, "keine Semantic-Versioning-Version"),
            ({"version": "1.0.2\n"}, "keine Semantic-Versioning-Version"),
            ({"version": "01.0.2"}, "keine Semantic-Versioning-Version"),
            ({"version": ""}, "keine Semantic-Versioning-Version"),
            ({"zusatz": ("--plattform", "")}, "unbekannte Plattform"),
            ({"zusatz": ("--plattform", "linux-x86_64\n")}, "unbekannte Plattform"),
            ({"zusatz": ("--plattform", "windows-x86_64-nsis")}, "kein Windows-Programm"),
            ({"zusatz": ("--plattform", "windows-x86_64-msi")}, "kein Windows-Installer-Paket"),
            ({"zusatz": ("--plattform", "windows-x86_64"), "datei": self.datei("nur-text.zip", nur_text)},
             "enthält kein .exe oder .msi"),
            ({"zusatz": ("--plattform", "linux-aarch64")}, "kein Programm für linux-aarch64"),
            ({"datei": objekt}, "kein Programm für linux-x86_64"),
            ({"datei": self.datei("setup.exe", pe())}, "kein Programm für linux-x86_64"),
            ({"datei": os.path.join(self.tmp, "gibt-es-nicht")}, "No such file or directory"),
            ({"pub": fremd_pub}, "die neue Signatur passt nicht zum öffentlichen Schlüssel"),
            ({"schluessel": fremd_pub}, "minisign konnte nicht signieren"),
            ({"zusatz": ("--url", "http://orvel.de/x")}, "https://"),
        ]
        for fall, text in faelle:
            with self.subTest(fall=fall):
                zusatz = fall.pop("zusatz", ())
                r, m = self.rufen(*zusatz, **fall)
                self.assertNotEqual(r.returncode, 0)
                self.assertIsNone(m)
                self.assertNotIn("Traceback", r.stderr)
                self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)
                self.assertTrue(r.stderr.startswith("release.py: "), r.stderr)
                self.assertIn(text, r.stderr)


if __name__ == "__main__":
    unittest.main()
