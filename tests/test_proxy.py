"""The updater's requests through the proxy the system's settings name (GNOME's
proxy settings in a keyfile, PAC through the system's resolver), never the
environment: a recording CONNECT proxy on loopback in front of the demo
server. A direct connection to the hosts is refused here (nothing listens on
their port 443), so only the proxy's path can succeed."""
import base64
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from aufnahme_proxy import Proxy

HIER = os.path.dirname(os.path.abspath(__file__))
WURZEL = os.path.dirname(HIER)
PROBE = os.environ.get("ORVEL_PROXY_PROBE", "build/demo/tests/orvel_proxy_probe")
ZIEL = "https://updates.dashboard.localhost/desktop/latest.json"


class SystemProxy(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="orvel-proxy-")
        bereit = os.path.join(cls.tmp, "port")
        cls.server = subprocess.Popen(
            [sys.executable, os.path.join(WURZEL, "demo", "server.py"), "--port", "0",
             "--bereit", bereit], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not os.path.exists(bereit) or not os.path.getsize(bereit):
            time.sleep(0.05)
        with open(bereit) as f:
            cls.demo = int(f.read())

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()

    def abrufen(self, einstellungen, pac=None):
        """The probe's answer with `einstellungen` as GNOME's proxy settings."""
        home = tempfile.mkdtemp(dir=self.tmp)
        ordner = os.path.join(home, ".config", "glib-2.0", "settings")
        os.makedirs(ordner)
        if pac:
            with open(os.path.join(home, "proxy.pac"), "w") as f:
                f.write("function FindProxyForURL(url, host) { return %r; }" % pac)
            einstellungen = {"system/proxy": {"mode": "'auto'", "ignore-hosts": "[]",
                                              "autoconfig-url": f"'file://{home}/proxy.pac'"}}
        with open(os.path.join(ordner, "keyfile"), "w") as f:
            for gruppe, werte in einstellungen.items():
                f.write(f"[{gruppe}]\n" + "".join(f"{k}={v}\n" for k, v in werte.items()) + "\n")
        env = {"PATH": os.environ["PATH"], "HOME": home, "GSETTINGS_BACKEND": "keyfile",
               "XDG_CURRENT_DESKTOP": "GNOME", "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "LANG": "C.UTF-8"}
        r = subprocess.run(["dbus-run-session", "--", PROBE, ZIEL], env=env, capture_output=True,
                           text=True, timeout=60)
        return r.stdout.strip()

    def manuell(self, port, umgehen="[]", zugang=None):
        https = {"host": "'127.0.0.1'", "port": str(port)}
        werte = {"system/proxy": {"mode": "'manual'", "ignore-hosts": umgehen}}
        if zugang:
            # The https keys carry no credentials; the http ones do, and GIO
            # hands them over for https as well when the https host is empty.
            nutzer, passwort = zugang.split(":", 1)
            werte["system/proxy/http"] = dict(https, **{
                "use-authentication": "true", "authentication-user": f"'{nutzer}'",
                "authentication-password": f"'{passwort}'"})
        else:
            werte["system/proxy/https"] = https
        return werte

    def test_wege(self):
        tot = socket.create_server(("127.0.0.1", 0))
        tot_port = tot.getsockname()[1]
        tot.close()  # nobody listens there any more
        for name, zugang, einstellungen, pac, ergebnis, durch_proxy in [
            ("manuell", None, lambda p: self.manuell(p), None, "status ", 1),
            ("pac_proxy", None, None, "PROXY 127.0.0.1:{p}", "status ", 1),
            # The first that works: an unreachable one, then ours.
            ("pac_zweiter", None, None, f"PROXY 127.0.0.1:{tot_port}; PROXY 127.0.0.1:{{p}}",
             "status ", 1),
            ("pac_direkt", None, None, "DIRECT", "fehler", 0),
            ("umgangen", None, lambda p: self.manuell(p, "['updates.dashboard.localhost']"), None,
             "fehler", 0),
            ("unerreichbar", None, lambda p: self.manuell(tot_port), None, "fehler", 0),
            ("basic", "nutzer:p@ss wort", lambda p: self.manuell(p, zugang="nutzer:p@ss wort"),
             None, "status ", 2),
        ]:
            with self.subTest(name):
                proxy = Proxy(self.demo, zugang)
                try:
                    antwort = self.abrufen(einstellungen(proxy.port) if einstellungen else {},
                                           pac.replace("{p}", str(proxy.port)) if pac else None)
                finally:
                    proxy.ende()
                self.assertTrue(antwort.startswith(ergebnis), antwort)
                self.assertEqual(len(proxy.gesehen), durch_proxy, proxy.gesehen)
                for g in proxy.gesehen:
                    self.assertEqual(g["anfrage"], "CONNECT updates.dashboard.localhost:443 HTTP/1.1")
                if name == "unerreichbar":
                    self.assertIn(f"via proxy http://127.0.0.1:{tot_port}", antwort)
                if zugang:
                    self.assertEqual(proxy.gesehen[-1]["auth"],
                                     "Basic " + base64.b64encode(zugang.encode()).decode())
                self.assertNotIn("p@ss", antwort)


if __name__ == "__main__":
    unittest.main()
