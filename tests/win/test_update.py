"""The update installation under wine, against the demo release server over
real HTTPS (libcurl on Schannel, the build's throwaway CA): a signed setup
program or package is found, downloaded, verified, written to a fresh
temporary file and started with its command line, and the shell ends with 0.
The installers are stand-ins that record how they were started."""
import http.server
import io
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile
from pathlib import Path

from wine import (laufzeit, nutzer_ordner, reg_loeschen, release_server, signiert, wine_pfad,
                  wineserver_neu)

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from aufnahme_proxy import Proxy  # noqa: E402

WURZEL = Path(__file__).resolve().parents[2]
PROBE = os.environ["ORVEL_PROBE"]
ATTRAPPE = os.environ["ORVEL_SETUP_ATTRAPPE"]
SCHLUESSEL = os.environ["ORVEL_DEMO_SCHLUESSEL"]
PUB = str(Path(SCHLUESSEL).with_suffix(".pub"))
MSI_KOPF = bytes.fromhex("d0cf11e0a1b11ae1")
ARGUMENTE = ["--flag", "ä b", ""]


def unix_pfad(wine):
    """C:\\users\\… lies in the prefix's drive_c."""
    laufwerk, rest = wine.split(":", 1)
    assert laufwerk.upper() == "C", wine
    return Path(os.environ["WINEPREFIX"], "drive_c", *rest.strip("\\").split("\\"))


# What the system's proxy dialog writes (WinINet's DefaultConnectionSettings),
# which WinHTTP reads: version, counter, flags (1 direct, 2 proxy, 4 PAC
# address), then the proxy, the bypass list and the PAC address.
VERBINDUNGEN = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections"


def verbindungseinstellungen(proxy="", umgehen="", pac=""):
    flags = 1 | (2 if proxy else 0) | (4 if pac else 0)
    daten = struct.pack("<III", 0x46, 1, flags)
    for text in (proxy, umgehen, pac):
        daten += struct.pack("<I", len(text)) + text.encode()
    daten += b"\0" * 32
    subprocess.run(["wine", "reg", "add", VERBINDUNGEN, "/v", "DefaultConnectionSettings", "/t",
                    "REG_BINARY", "/d", daten.hex(), "/f"], check=True, capture_output=True)


class Update(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The setup program's window needs a wineserver that knows the display.
        wineserver_neu()

    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="orvel-win-update-"))
        self.addCleanup(shutil.rmtree, self.tmp, True)
        laufzeit(self)
        self.releases = self.tmp / "releases"
        self.releases.mkdir()
        self.protokoll = self.tmp / "protokoll.jsonl"
        self.port = release_server(self, self.releases)

    def veroeffentlichen(self, name, daten, plattform="windows-x86_64-nsis"):
        (self.releases / name).write_bytes(daten)
        subprocess.run(
            [sys.executable, str(WURZEL / "tools" / "release.py"), "--datei",
             str(self.releases / name), "--version", "1.0.2", "--schluessel", SCHLUESSEL,
             "--pub", PUB, "--url", "https://updates.dashboard.localhost/desktop/" + name,
             "--plattform", plattform, "--ausgabe", str(self.releases)],
            check=True, stdout=subprocess.DEVNULL)

    def installieren(self, ueber_umgebung=True, **umgebung):
        env = dict(os.environ, ORVEL_SETUP_PROTOKOLL=wine_pfad(self.protokoll), **umgebung)
        for name in ("https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy"):
            env.pop(name, None)
        if ueber_umgebung:
            env["https_proxy"] = f"http://127.0.0.1:{self.port}"
        p = subprocess.run(["wine", PROBE, "update", *ARGUMENTE], env=env, capture_output=True,
                           timeout=120)
        zeilen = p.stdout.decode("utf-8").replace("\r", "").splitlines()
        return p.returncode, zeilen

    def gestartet(self):
        # The installer runs on its own; the shell does not wait for it.
        ende = time.time() + 30
        while not self.protokoll.exists():
            self.assertLess(time.time(), ende, "kein Installer gestartet")
            time.sleep(0.1)
        time.sleep(0.3)
        return [json.loads(z) for z in self.protokoll.read_text("utf-8").splitlines()]

    def pac_server(self, text):
        """Serves `text` as a PAC file over http; gives its address."""
        class Seite(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "application/x-ns-proxy-autoconfig")
                self.end_headers()
                self.wfile.write(text.encode())

            def log_message(self, *args):
                pass
        server = http.server.HTTPServer(("127.0.0.1", 0), Seite)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return f"http://127.0.0.1:{server.server_address[1]}/proxy.pac"

    def test_durch_den_proxy_der_einstellungen(self):
        """The whole update path through the proxy the user's settings name,
        never the environment; a direct connection to the release host is
        refused here (nothing listens on its port 443)."""
        self.addCleanup(reg_loeschen, VERBINDUNGEN, "DefaultConnectionSettings")
        self.veroeffentlichen("orvel-setup.exe", Path(ATTRAPPE).read_bytes())
        tot = socket.create_server(("127.0.0.1", 0))
        tot_port = tot.getsockname()[1]
        tot.close()
        for name, einstellungen, gelingt in [
            ("manuell", lambda p: {"proxy": f"127.0.0.1:{p}"}, True),
            ("nur_https", lambda p: {"proxy": f"http=127.0.0.1:{tot_port};https=127.0.0.1:{p}"},
             True),
            ("pac", lambda p: {"pac": self.pac_server(
                f'function FindProxyForURL(u, h) {{ return "PROXY 127.0.0.1:{p}"; }}')}, True),
            # A PAC file that sends the release host direct, past a static
            # proxy the settings also name.
            ("pac_direkt", lambda p: {"proxy": f"127.0.0.1:{p}", "pac": self.pac_server(
                'function FindProxyForURL(u, h) { return "DIRECT"; }')}, False),
            ("umgangen", lambda p: {"proxy": f"127.0.0.1:{p}", "umgehen": "*.dashboard.localhost"},
             False),
            ("unerreichbar", lambda p: {"proxy": f"127.0.0.1:{tot_port}"}, False),
        ]:
            with self.subTest(name):
                if self.protokoll.exists():
                    self.protokoll.unlink()
                proxy = Proxy(self.port)
                try:
                    verbindungseinstellungen(**einstellungen(proxy.port))
                    code, zeilen = self.installieren(ueber_umgebung=False)
                finally:
                    proxy.ende()
                anfragen = [g["anfrage"] for g in proxy.gesehen]
                if gelingt:
                    self.assertEqual(code, 0, zeilen)
                    self.gestartet()
                    # The manifest and the setup program, both through it.
                    self.assertGreaterEqual(len(anfragen), 2, anfragen)
                    self.assertEqual(anfragen, ["CONNECT updates.dashboard.localhost:443 HTTP/1.1"]
                                     * len(anfragen))
                else:
                    self.assertEqual(code, 1, zeilen)
                    self.assertEqual(anfragen, [])
                    self.assertFalse(self.protokoll.exists())
                if name == "unerreichbar":
                    self.assertIn(f"via proxy http://127.0.0.1:{tot_port}", zeilen[-1])

    def test_pruefung_im_eigenen_prozess(self):
        """The window's check: the program started once more in its check-only
        mode, its answer read from its output, through the proxy the
        environment names; without it the release host cannot be reached,
        and the program's error text comes back."""
        self.veroeffentlichen("orvel-setup.exe", Path(ATTRAPPE).read_bytes())
        for name, proxy, erwartet in [
            ("gefunden", True, "GEFUNDEN 1.0.2"),
            ("unerreichbar", False, "FEHLER error sending request for url "
                                    "(https://updates.dashboard.localhost/desktop/latest.json)"),
        ]:
            with self.subTest(name):
                env = dict(os.environ, ORVEL_PROBE_PROGRAMM=wine_pfad(os.environ["ORVEL_PROGRAMM"]))
                for variable in ("https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy"):
                    env.pop(variable, None)
                if proxy:
                    env["https_proxy"] = f"http://127.0.0.1:{self.port}"
                p = subprocess.run(["wine", PROBE, "pruefen"], env=env, capture_output=True,
                                   timeout=120)
                zeilen = p.stdout.decode("utf-8").replace("\r", "").splitlines()
                self.assertEqual(p.returncode, 0 if proxy else 1, zeilen)
                self.assertTrue(zeilen[-1].startswith(erwartet), zeilen)
        self.assertFalse(self.protokoll.exists(), "a check installs nothing")

    def test_setup_programm_mit_genau_seiner_befehlszeile(self):
        setup = Path(ATTRAPPE).read_bytes()
        self.veroeffentlichen("orvel-setup.exe", setup)
        code, zeilen = self.installieren()
        self.assertEqual(code, 0, zeilen)
        self.assertIn('window.__orvelUpdateStatus && window.__orvelUpdateStatus("Lädt … 100 %")',
                      [z.removeprefix("SKRIPT ") for z in zeilen])
        self.assertEqual(zeilen[-1], "AUFRAEUMEN")
        [start] = self.gestartet()
        self.assertEqual(start["argumente"][1:], ["/P", "/UPDATE", "/R", "/ARGS", *ARGUMENTE])
        self.assertTrue(start["programm"].endswith("\\installer.exe"), start)
        # The file started is the file whose signature was verified.
        self.assertEqual(unix_pfad(start["programm"]).read_bytes(), setup)

    def test_paket_geht_an_msiexec_aus_systemroot(self):
        self.veroeffentlichen("orvel.msi", MSI_KOPF + b"\0" * 4096)
        wurzel = self.tmp / "Windows"
        (wurzel / "System32").mkdir(parents=True)
        shutil.copy(ATTRAPPE, wurzel / "System32" / "msiexec.exe")
        code, zeilen = self.installieren(ORVEL_PROBE_SYSTEMROOT=wine_pfad(wurzel))
        self.assertEqual(code, 0, zeilen)
        [start] = self.gestartet()
        self.assertEqual(start["programm"].lower(),
                         wine_pfad(wurzel / "System32" / "msiexec.exe").lower())
        argumente = start["argumente"][1:]
        self.assertEqual(argumente[0], "/i")
        self.assertTrue(argumente[1].endswith("\\installer.msi"))
        # msiexec reads its properties its own way: a quote in the value doubled.
        self.assertTrue(start["zeile"].endswith(
            ' /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="--flag ""ä b"" """""'),
            start["zeile"])
        self.assertEqual(unix_pfad(argumente[1]).read_bytes(), MSI_KOPF + b"\0" * 4096)

    def test_zip_liefert_sein_setup_programm(self):
        puffer = io.BytesIO()
        with zipfile.ZipFile(puffer, "w") as z:
            z.writestr("LIESMICH.txt", "zuerst kommt Text")
            z.write(ATTRAPPE, "orvel-setup.exe")
        self.veroeffentlichen("orvel.zip", puffer.getvalue())
        code, zeilen = self.installieren()
        self.assertEqual(code, 0, zeilen)
        [start] = self.gestartet()
        self.assertEqual(start["argumente"][1:5], ["/P", "/UPDATE", "/R", "/ARGS"])
        self.assertEqual(unix_pfad(start["programm"]).read_bytes(), Path(ATTRAPPE).read_bytes())

    def test_was_nicht_stimmt_wird_nie_gestartet(self):
        self.veroeffentlichen("orvel-setup.exe", Path(ATTRAPPE).read_bytes())
        setup = self.releases / "orvel-setup.exe"
        echt = setup.read_bytes()
        setup.write_bytes(echt[:-1] + bytes([echt[-1] ^ 1]))
        code, zeilen = self.installieren()
        self.assertEqual(code, 1)
        self.assertTrue(zeilen[-1].startswith("FEHLER "), zeilen)
        self.assertNotIn("AUFRAEUMEN", zeilen)

        # A host name the server's certificate does not name: TLS refuses it.
        setup.write_bytes(echt)
        code, zeilen = self.installieren(
            ORVEL_PROBE_ENDPOINT="https://fremd.example/desktop/latest.json")
        self.assertEqual(code, 1)
        self.assertTrue(zeilen[-1].startswith("FEHLER "), zeilen)
        self.assertIn("fremd.example", zeilen[-1])
        self.assertIn("certificate", zeilen[-1])


    @unittest.skipUnless(os.environ.get("ORVEL_NEUES_SETUP"), "ohne Setup-Programm 1.0.2")
    def test_runde_mit_dem_echten_setup_programm(self):
        """The demo program 1.0.2's setup program, from the release server
        through the shell's update path to an installed program of 1.0.2."""
        programm = nutzer_ordner() / "AppData" / "Local" / "Programs" / "Orvel Dashboard" / "orvel-desktop.exe"
        schluessel = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\de.orvel.dashboard"
        self.addCleanup(shutil.rmtree, programm.parent, True)
        self.addCleanup(reg_loeschen, schluessel)
        self.veroeffentlichen("orvel-desktop-1.0.2-setup.exe",
                              Path(os.environ["ORVEL_NEUES_SETUP"]).read_bytes())
        code, zeilen = self.installieren()
        self.assertEqual(code, 0, zeilen)
        self.assertEqual(zeilen[-1], "AUFRAEUMEN")

        def version():
            if not programm.exists():
                return None
            p = subprocess.run(["wine", PROBE, "programm", "C:" + str(programm).split("drive_c", 1)[1]
                                .replace("/", "\\")], capture_output=True, timeout=120)
            return json.loads(p.stdout.decode("utf-8")).get("version")

        ende = time.time() + 120
        while version() != [1, 0, 2, 0]:
            self.assertLess(time.time(), ende, "1.0.2 nicht installiert")
            time.sleep(1)
        if os.environ.get("ORVEL_SIGNATUR_CA"):
            for datei in ("orvel-desktop.exe", "uninstall.exe"):
                ok, text = signiert(programm.parent / datei)
                self.assertTrue(ok, f"{datei}: {text}")


if __name__ == "__main__":
    unittest.main()
