"""The test's end of the stand-in engine: the real program, copied beside the
stand-in WebView2Loader.dll, runs under wine; the stand-in connects here,
reports every call the program makes, and plays what the test asks for
(navigations, page messages, downloads, process failures, window
messages)."""
import json
import os
import shutil
import socket
import subprocess
import threading
import time
from pathlib import Path

from wine import nutzer_ordner

PROGRAMM = os.environ["ORVEL_PROGRAMM"]
ATTRAPPE = os.environ["ORVEL_ATTRAPPE_DLL"]
KENNUNG = "de.orvel.dashboard"
START = "https://orvel.localhost/index.html"


def roaming():
    return nutzer_ordner() / "AppData" / "Roaming" / KENNUNG


def lokal():
    return nutzer_ordner() / "AppData" / "Local" / KENNUNG


def log_zeilen():
    """The activity log without its time stamps."""
    datei = lokal() / "logs" / "navigation.log"
    if not datei.exists():
        return []
    return [z.split(" ", 1)[1] for z in datei.read_text("utf-8").splitlines()]


def daten_leeren():
    for ordner in (roaming(), lokal()):
        shutil.rmtree(ordner, ignore_errors=True)


def programm_ordner(ziel):
    """The program and the stand-in loader side by side, as installed."""
    ziel = Path(ziel)
    ziel.mkdir(parents=True, exist_ok=True)
    shutil.copy(PROGRAMM, ziel / "orvel-desktop.exe")
    shutil.copy(ATTRAPPE, ziel / "WebView2Loader.dll")
    return ziel / "orvel-desktop.exe"


class Motor:
    def __init__(self, programm, einrichtung=None, umgebung=None, argumente=()):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        env = dict(os.environ, ORVEL_ATTRAPPE=f"127.0.0.1:{self.server.getsockname()[1]}",
                   **(umgebung or {}))
        self.prozess = subprocess.Popen(["wine", str(programm), *argumente], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.bedingung = threading.Condition()
        self.nr = 0
        self.leitung = None
        self._verbinden(einrichtung)

    def _verbinden(self, einrichtung):
        """Takes the next process's stand-in: its lines start afresh."""
        self.server.settimeout(90)
        self.leitung, _ = self.server.accept()
        self.datei = self.leitung.makefile("rb")
        self.hallo = json.loads(self.datei.readline())
        assert self.hallo["ereignis"] == "hallo", self.hallo
        self._senden(einrichtung or {})
        with self.bedingung:
            self.zeilen = []
        threading.Thread(target=self._lesen, args=(self.datei, self.zeilen), daemon=True).start()

    def folgen(self, einrichtung=None):
        """The program's next process after a restart of its own, which
        loads the stand-in too: from now on the test plays that one."""
        self.leitung.close()
        self._verbinden(einrichtung)

    def _senden(self, zeile):
        self.leitung.sendall((json.dumps(zeile) + "\n").encode("utf-8"))

    def _lesen(self, datei, zeilen):
        try:
            for roh in datei:
                with self.bedingung:
                    zeilen.append(json.loads(roh))
                    self.bedingung.notify_all()
        except (OSError, ValueError):
            pass
        with self.bedingung:
            zeilen.append({"ereignis": "getrennt"})
            self.bedingung.notify_all()

    def warten(self, bedingung, zeit=30, was="Ereignis", ab=0):
        """The first line from line `ab` on for which `bedingung` holds."""
        ende = time.time() + zeit
        with self.bedingung:
            while True:
                for z in self.zeilen[ab:]:
                    if bedingung(z):
                        return z
                rest = ende - time.time()
                if rest <= 0:
                    raise AssertionError(f"{was}: nach {zeit} s nicht gesehen; zuletzt "
                                         f"{self.zeilen[-8:]}")
                self.bedingung.wait(rest)

    def seit(self, marke):
        with self.bedingung:
            return self.zeilen[marke:]

    def marke(self):
        with self.bedingung:
            return len(self.zeilen)

    def rufe(self, name):
        return [z for z in self.seit(0) if z.get("ruf") == name]

    def tu(self, **befehl):
        """Plays one command on the program's UI thread; returns the window's
        state afterwards."""
        self.nr += 1
        nr = self.nr
        self._senden(dict(befehl, nr=nr))
        return self.warten(lambda z: z.get("erledigt") == nr, was=f"Befehl {befehl}")

    def anstossen(self, **befehl):
        """Plays one command and waits for nothing: one that ends the
        process never reports back."""
        self.nr += 1
        self._senden(dict(befehl, nr=self.nr))

    def zustand(self):
        """The window as it is once everything queued before has run."""
        return self.tu(tu="zustand")

    def bereit(self):
        """The start page's document has loaded."""
        return self.warten(lambda z: z.get("ereignis") == "navigation_ende"
                           and z["uri"] == START and z["ok"], was="Startseite")

    def seite_ruft(self, quelle, befehl, args=None, id_=None):
        """A page's call through the page API; the program's answer."""
        self.nr += 1
        id_ = id_ or 1000 + self.nr
        text = json.dumps({"id": id_, "cmd": befehl, "args": json.dumps(args)})
        marke = self.marke()
        self.tu(tu="nachricht", quelle=quelle, text=text)
        try:
            antwort = self.warten(lambda z: z.get("ruf") == "PostWebMessageAsString"
                                  and json.loads(z["text"]).get("id") == id_,
                                  zeit=15, was=f"Antwort auf {befehl}", ab=marke)
        except AssertionError:
            return None
        return json.loads(antwort["text"])

    def ende(self, zeit=60):
        code = self.prozess.wait(timeout=zeit)
        self.fehler = self.prozess.stderr.read().decode("utf-8", "replace")
        self.leitung.close()
        self.server.close()
        return code

    def beenden(self):
        # The process the stand-in belongs to may be a restart's, not ours.
        if not self.seit(0) or self.seit(0)[-1].get("ereignis") != "getrennt":
            try:
                self.tu(tu="fenster", was="schliessen")
                self.warten(lambda z: z.get("ereignis") == "getrennt", was="Ende")
            except (AssertionError, OSError):
                pass
        if self.prozess.poll() is None:
            try:
                self.prozess.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.prozess.kill()
                self.prozess.wait()
        self.leitung.close()
        self.server.close()
