"""A test bed for the real shell: a fresh HOME with XDG folders, the demo
dashboard behind its https proxy, a recording stand-in for the default
programs, a window manager on the Xvfb display, and helpers to drive the
window with xdotool and to read what the shell and the server saw."""
import atexit
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HIER = os.path.dirname(os.path.abspath(__file__))
WURZEL = os.path.abspath(os.path.join(HIER, "..", ".."))
BASIS = "dashboard.localhost"
KENNUNG = "de.orvel.dashboard"


def warten(bedingung, zeit=15.0, schritt=0.1, was="Bedingung"):
    ende = time.time() + zeit
    while time.time() < ende:
        wert = bedingung()
        if wert:
            return wert
        time.sleep(schritt)
    raise AssertionError(f"{was}: nach {zeit} s nicht erfüllt")


_openbox = None


def fenstermanager():
    """Maximize and focus need a window manager; one per test process."""
    global _openbox
    if _openbox is None and shutil.which("openbox"):
        _openbox = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        atexit.register(lambda: (_openbox.terminate(), _openbox.wait()))
        # Managing the screen, its keys (alt+F4) grabbed: a window mapped or a
        # key sent before then never reaches it.
        ende = time.time() + 15
        while time.time() < ende and "window id" not in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                text=True).stdout:
            time.sleep(0.05)


class Sitzungsbus:
    """A session bus of the test's own, with the accessibility bus it
    starts on demand: what the shell's widgets tell a screen reader."""

    def __init__(self, vorsatz=()):
        aus = subprocess.run([*vorsatz, "dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], capture_output=True, text=True, check=True)
        self.adresse, pid = aus.stdout.split()[:2]
        self.pid = int(pid)

    def widgets(self):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.adresse)
        # A widget that goes while it is read (a dialog closing) fails
        # the reading: the next one sees the tree as it is then.
        for _ in range(5):
            aus = subprocess.run(["/usr/bin/python3", os.path.join(HIER, "zugang_lesen.py")],
                                 env=env, capture_output=True, text=True, timeout=60)
            if aus.returncode == 0:
                return json.loads(aus.stdout)
            time.sleep(0.5)
        raise AssertionError("Barrierefreiheits-Baum: " + aus.stderr[-2000:])

    def beenden(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


def nachkommen(pid):
    """The process ids below `pid`, from /proc."""
    eltern = {}
    for eintrag in os.listdir("/proc"):
        if eintrag.isdigit():
            try:
                with open(f"/proc/{eintrag}/stat") as f:
                    eltern[int(eintrag)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    gefunden, offen = [], [pid]
    while offen:
        p = offen.pop()
        kinder = [k for k, e in eltern.items() if e == p]
        gefunden += kinder
        offen += kinder
    return gefunden


def prozesse(shell, art="WebKitWebProces"):
    """The engine's processes of a kind below the shell (names are cut to 15
    characters)."""
    def name(pid):
        try:
            with open(f"/proc/{pid}/comm") as f:
                return f.read().strip()
        except OSError:
            return ""
    return [p for p in nachkommen(shell.pid) if name(p).startswith(art)]


def barrierefreiheitsbus_vergessen():
    """An accessibility bus an earlier test's session left on the display
    (the root window's AT_SPI_BUS) names a socket in that test's folder,
    long gone: the engine's sandbox would bind it, and fail."""
    subprocess.run(["xprop", "-root", "-remove", "AT_SPI_BUS"], capture_output=True)


class Pruefstand:
    # Every shell on a session bus of its test's own: without one, the
    # toolkit starts one on the display (dbus autolaunch), which outlives the
    # test, and the next test's shell finds its accessibility bus in a
    # folder that is gone.
    # On a Wayland desktop (wayland.Wayland) the shell runs as the desktop's
    # user, in its session, with no X11 display.
    def __init__(self, programm, server=True, releases=None, bus=True, wayland=None):
        self.releases = releases
        self.bus = None
        self.wayland = wayland
        if not wayland:
            fenstermanager()
            barrierefreiheitsbus_vergessen()
        self.programm = programm
        self.tmp = tempfile.mkdtemp(prefix="orvel-e2e-")
        self.home = os.path.join(self.tmp, "home")
        self.config = os.path.join(self.home, ".config")
        self.data = os.path.join(self.home, ".local", "share")
        self.runtime = os.path.join(self.tmp, "run")
        self.downloads = os.path.join(self.home, "Downloads")
        for d in (self.config, self.data, self.runtime, self.downloads):
            os.makedirs(d, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        with open(os.path.join(self.config, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        self.oeffner_protokoll = os.path.join(self.tmp, "geoeffnet.txt")
        self._oeffner_einrichten()
        self.server_protokoll = os.path.join(self.tmp, "server.jsonl")
        self.server = None
        self.port = None
        self.shells = []
        self.umgebung_extra = {}  # what a test sets on top, for the shells it starts
        if wayland:
            wayland.uebergeben(self.tmp)
        if bus:
            self.bus = Sitzungsbus(wayland.vorsatz if wayland else ())
        if server:
            self.server_starten()

    # --- the environment -------------------------------------------------
    def _oeffner_einrichten(self):
        apps = os.path.join(self.data, "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "orvel-test-oeffner.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test-Oeffner\n"
                    f"Exec={sys.executable} {os.path.join(HIER, 'oeffner.py')} %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;"
                    "x-scheme-handler/mailto;x-scheme-handler/tel;\nNoDisplay=true\n")
        with open(os.path.join(self.config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n")
            for s in ("http", "https", "mailto", "tel"):
                f.write(f"x-scheme-handler/{s}=orvel-test-oeffner.desktop\n")

    def umgebung(self):
        env = dict(os.environ)
        for k in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                  "XDG_CONFIG_DIRS", "DBUS_SESSION_BUS_ADDRESS", "LC_ALL", "LC_MESSAGES",
                  "AT_SPI_BUS_ADDRESS"):
            env.pop(k, None)
        env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "ORVEL_OEFFNER_PROTOKOLL": self.oeffner_protokoll,
            # The users' language: the engine's own texts are German.
            "LANG": "de_DE.UTF-8", "LANGUAGE": "de_DE",
            "no_proxy": "", "NO_PROXY": "",
            "GIO_USE_VFS": "local",
        })
        if self.port:
            env["https_proxy"] = f"http://127.0.0.1:{self.port}"
            env["http_proxy"] = f"http://127.0.0.1:{self.port}"
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.adresse
        if self.wayland:
            env = self.wayland.umgebung(env)
        env.update(self.umgebung_extra)
        return env

    def server_starten(self):
        bereit = os.path.join(self.tmp, "port")
        if os.path.exists(bereit):
            os.remove(bereit)
        self.server = subprocess.Popen(
            [sys.executable, os.path.join(WURZEL, "demo", "server.py"), "--port",
             str(self.port or 0), "--protokoll", self.server_protokoll, "--bereit", bereit]
            + (["--releases", self.releases] if self.releases else []),
            stderr=subprocess.DEVNULL)
        self.port = int(warten(lambda: os.path.exists(bereit) and open(bereit).read().strip(),
                               was="Demo-Server"))

    def server_stoppen(self):
        if self.server:
            self.server.terminate()
            self.server.wait(5)
            self.server = None

    def __del__(self):
        for p in self.shells:
            if p.poll() is None:
                p.kill()

    # --- the shell -------------------------------------------------------
    def starten(self, *argumente):
        ausgabe = open(os.path.join(self.tmp, f"shell-{len(self.shells)}.txt"), "w")
        vorsatz = []
        if self.wayland:
            # What the test wrote since belongs to the desktop's user too.
            self.wayland.uebergeben(self.tmp)
            vorsatz = self.wayland.vorsatz
        p = subprocess.Popen([*vorsatz, self.programm, *argumente], env=self.umgebung(),
                             cwd=self.tmp, stdout=ausgabe, stderr=subprocess.STDOUT)
        self.shells.append(p)
        return p

    def starten_auf(self, url):
        """Starts a fresh run on the company page `url`: the protocols of the
        last run cleared, the company remembered. Gives the number of log
        lines before it."""
        for datei in (self.oeffner_protokoll, self.server_protokoll):
            if os.path.exists(datei):
                os.remove(datei)
        self.firma_setzen(url)
        vorher = len(self.log_zeilen())
        self.starten()
        return vorher

    def beenden(self):
        for p in self.shells:
            if p.poll() is None:
                p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        self.shells = []

    def aufraeumen(self):
        self.beenden()
        self.server_stoppen()
        if self.bus:
            self.bus.beenden()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- files ---------------------------------------------------------------
    @property
    def daten(self):
        return os.path.join(self.config, KENNUNG)

    @property
    def firma_json(self):
        return os.path.join(self.daten, "firma.json")

    def firma_setzen(self, url):
        os.makedirs(self.daten, exist_ok=True)
        with open(self.firma_json, "w") as f:
            f.write('{\n  "url": ' + json.dumps(url) + "\n}")

    def log_zeilen(self):
        pfad = os.path.join(self.data, KENNUNG, "logs", "navigation.log")
        if not os.path.exists(pfad):
            return []
        with open(pfad, encoding="utf-8") as f:
            return [z.rstrip("\n").split(" ", 1)[1] for z in f if " " in z]

    def geoeffnet(self):
        if not os.path.exists(self.oeffner_protokoll):
            return []
        with open(self.oeffner_protokoll, encoding="utf-8") as f:
            return [z.rstrip("\n") for z in f]

    def server_ereignisse(self, art=None):
        if not os.path.exists(self.server_protokoll):
            return []
        with open(self.server_protokoll, encoding="utf-8") as f:
            # The line the server is writing right now is not one yet.
            zeilen = f.read().split("\n")[:-1]
        alle = [json.loads(z) for z in zeilen if z.strip()]
        return [e for e in alle if art is None or e.get("ereignis") == art]

    def zuletzt_fertig(self):
        fertig = [z[len("seite fertig "):] for z in self.log_zeilen() if z.startswith("seite fertig ")]
        return fertig[-1] if fertig else None

    # --- the window ----------------------------------------------------------
    def fenster(self, zeit=15):
        def suchen():
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvel Dashboard$"],
                               capture_output=True, text=True)
            ids = r.stdout.split()
            return ids
        return warten(suchen, zeit, was="Fenster")

    def alle_fenster(self):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvel Dashboard$"],
                           capture_output=True, text=True)
        return r.stdout.split()

    def geometrie(self, fid=None):
        """Position and inner size of the window as the X server sees it."""
        fid = fid or self.fenster()[0]
        r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", fid],
                           capture_output=True, text=True, check=True)
        werte = dict(z.split("=", 1) for z in r.stdout.split())
        return {k: int(werte[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")}

    def schliessen(self, shell):
        """Closes the window the way a user does (the window manager's
        close request) and waits for the process to end."""
        self.tasten("alt+F4")
        return shell.wait(15)

    @property
    def geometrie_datei(self):
        return os.path.join(self.daten, ".window-state.json")

    def tasten(self, *tasten):
        fid = self.fenster()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", fid], capture_output=True)
        for t in tasten:
            subprocess.run(["xdotool", "key", "--clearmodifiers", t], check=True)
            time.sleep(0.1)

    def tippen(self, text):
        fid = self.fenster()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", fid], capture_output=True)
        subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)

    def bildschirmfoto(self, pfad):
        os.makedirs(os.path.dirname(pfad), exist_ok=True)
        subprocess.run(["import", "-window", "root", pfad], check=True)
        return pfad
