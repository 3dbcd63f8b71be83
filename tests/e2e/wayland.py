"""A Wayland desktop for the end-to-end tests: sway's headless backend with
the CPU renderer, run as a user who is not root (sway refuses root), with
wtype for keys, grim for screenshots and sway's tree for focus and sizes.
Windows float, as on a desktop that is not tiling, so a window keeps the
size it asks for."""
import json
import os
import shutil
import subprocess
import tempfile
import time

NIEMAND = 65534  # nobody/nogroup on Debian

KONFIGURATION = """\
output HEADLESS-1 resolution {breite}x{hoehe}
default_border none
for_window [title=".*"] floating enable
# A window that asks with a launcher's token gets the focus.
focus_on_window_activation focus
"""


class Wayland:
    def __init__(self, breite=1600, hoehe=1000):
        self.tmp = tempfile.mkdtemp(prefix="orvel-wayland-")
        os.chmod(self.tmp, 0o755)
        self.runtime = os.path.join(self.tmp, "run")
        os.makedirs(self.runtime, mode=0o700)
        if os.getuid() == 0:
            self.uid = self.gid = NIEMAND
            self.vorsatz = ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}",
                            "--clear-groups", "--"]
        else:
            self.uid, self.gid = os.getuid(), os.getgid()
            self.vorsatz = []
        konfiguration = os.path.join(self.tmp, "sway.conf")
        with open(konfiguration, "w") as f:
            f.write(KONFIGURATION.format(breite=breite, hoehe=hoehe))
        self.uebergeben(self.tmp)
        self.protokoll = open(os.path.join(self.tmp, "sway.log"), "w")
        self.sway = subprocess.Popen(
            self.vorsatz + ["sway", "-c", konfiguration], env=self._eigene_umgebung(),
            stdout=self.protokoll, stderr=subprocess.STDOUT, cwd=self.tmp)
        ende = time.time() + 20
        while time.time() < ende and not (self._socket("wayland-") and self._socket("sway-ipc")):
            if self.sway.poll() is not None:
                raise AssertionError("sway endete: " + open(self.protokoll.name).read()[-2000:])
            time.sleep(0.05)
        self.anzeige = self._socket("wayland-")
        self.ipc = self._socket("sway-ipc")
        if not (self.anzeige and self.ipc):
            raise AssertionError("sway ohne Anzeige")

    def _socket(self, anfang):
        for name in os.listdir(self.runtime):
            if name.startswith(anfang) and not name.endswith(".lock"):
                return os.path.join(self.runtime, name)
        return None

    def _eigene_umgebung(self):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp,
                "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless",
                "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1",
                "LANG": "C.UTF-8"}

    def uebergeben(self, pfad):
        """Gives a folder tree to the desktop's user."""
        if self.uid == os.getuid():
            return
        for wurzel, ordner, dateien in os.walk(pfad):
            for name in [wurzel] + [os.path.join(wurzel, n) for n in ordner + dateien]:
                os.lchown(name, self.uid, self.gid)

    def umgebung(self, env):
        """A client's environment: this desktop, and no X11 display. The
        display is named in the client's runtime folder, as a session names
        it (the engine's sandbox finds it only there)."""
        env = dict(env)
        env.pop("DISPLAY", None)
        laufzeit = env.get("XDG_RUNTIME_DIR", self.runtime)
        name = os.path.basename(self.anzeige)
        if not os.path.exists(os.path.join(laufzeit, name)):
            os.link(self.anzeige, os.path.join(laufzeit, name))
        env["WAYLAND_DISPLAY"] = name
        env["GDK_BACKEND"] = "wayland"
        return env

    def _als_nutzer(self, befehl, **kw):
        env = self.umgebung(self._eigene_umgebung())
        return subprocess.run(self.vorsatz + befehl, env=env, capture_output=True, text=True,
                              timeout=60, **kw)

    # --- what the compositor says ---------------------------------------
    def swaymsg(self, *argumente):
        r = self._als_nutzer(["swaymsg", "-s", self.ipc, *argumente])
        if r.returncode != 0:
            raise AssertionError(f"swaymsg {argumente}: {r.stdout} {r.stderr}")
        return r.stdout

    def fenster(self, titel="Orvel Dashboard"):
        """The views with that title, as sway's tree has them."""
        gefunden = []

        def gehen(knoten):
            if knoten.get("type") in ("con", "floating_con") and knoten.get("name") == titel:
                gefunden.append(knoten)
            for kind in knoten.get("nodes", []) + knoten.get("floating_nodes", []):
                gehen(kind)
        gehen(json.loads(self.swaymsg("-t", "get_tree", "-r")))
        return gefunden

    def fokussiert(self, titel="Orvel Dashboard"):
        return any(f["focused"] for f in self.fenster(titel))

    # --- what a user does --------------------------------------------------
    def tasten(self, *tasten):
        """Keys as xdotool names them ("ctrl+shift+f", "Return"), through a
        virtual keyboard to the focused window."""
        for t in tasten:
            *mods, taste = t.split("+")
            befehl = ["wtype", "-s", "400"]  # the first key of a call is lost without it
            for m in mods:
                befehl += ["-M", m]
            befehl += ["-k", taste]
            for m in reversed(mods):
                befehl += ["-m", m]
            r = self._als_nutzer(befehl)
            if r.returncode != 0:
                raise AssertionError(f"wtype {t}: {r.stderr}")
            time.sleep(0.1)

    def tippen(self, text):
        r = self._als_nutzer(["wtype", "-s", "400", "-d", "40", text])
        if r.returncode != 0:
            raise AssertionError(f"wtype: {r.stderr}")

    def bildschirmfoto(self, pfad):
        os.makedirs(os.path.dirname(pfad), exist_ok=True)
        ziel = os.path.join(self.tmp, "foto.png")
        r = self._als_nutzer(["grim", ziel])
        if r.returncode != 0:
            raise AssertionError(f"grim: {r.stderr}")
        shutil.copyfile(ziel, pfad)
        return pfad

    def token(self, holer):
        """An activation token as a launcher gets one for the program it
        starts."""
        r = self._als_nutzer([holer])
        if r.returncode != 0 or not r.stdout.strip():
            raise AssertionError(f"kein Aktivierungs-Token ({r.returncode}): {r.stderr}")
        return r.stdout.strip()

    def anderes_fenster(self, titel="Anderes Programm"):
        """Another program's window, which takes the focus as it opens."""
        skript = ("import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk; "
                  f"w = Gtk.Window(title={titel!r}); w.set_default_size(500, 400); "
                  "w.connect('destroy', Gtk.main_quit); w.show_all(); Gtk.main()")
        env = self.umgebung(self._eigene_umgebung())
        p = subprocess.Popen(self.vorsatz + ["/usr/bin/python3", "-c", skript], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ende = time.time() + 15
        while time.time() < ende and not self.fokussiert(titel):
            time.sleep(0.1)
        if not self.fokussiert(titel):
            p.kill()
            raise AssertionError("das andere Fenster bekam keinen Fokus")
        return p

    def beenden(self):
        if self.sway.poll() is None:
            self.sway.terminate()
            try:
                self.sway.wait(10)
            except subprocess.TimeoutExpired:
                self.sway.kill()
                self.sway.wait()
        self.protokoll.close()
        shutil.rmtree(self.tmp, ignore_errors=True)
