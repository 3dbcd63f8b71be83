"""A CONNECT proxy on loopback for the tests: forwards to the demo server,
records every request, and on demand asks for Basic authentication."""
import base64
import socket
import threading


class Proxy(threading.Thread):
    """A CONNECT proxy that forwards to the demo server and records every
    request; with `zugang` it asks for Basic authentication."""

    def __init__(self, weiter, zugang=None):
        super().__init__(daemon=True)
        self.weiter, self.zugang, self.gesehen = weiter, zugang, []
        self.lauscher = socket.create_server(("127.0.0.1", 0))
        self.port = self.lauscher.getsockname()[1]
        self.start()

    def run(self):
        while True:
            try:
                k, _ = self.lauscher.accept()
            except OSError:
                return
            threading.Thread(target=self.bedienen, args=(k,), daemon=True).start()

    def bedienen(self, k):
        puffer = b""
        while True:  # a 407 keeps the connection, as proxies do
            while b"\r\n\r\n" not in puffer:
                teil = k.recv(4096)
                if not teil:
                    return k.close()
                puffer += teil
            kopf, puffer = puffer.split(b"\r\n\r\n", 1)
            zeilen = kopf.decode("latin-1").split("\r\n")
            felder = dict(z.split(": ", 1) for z in zeilen[1:] if ": " in z)
            auth = felder.get("Proxy-Authorization")
            self.gesehen.append({"anfrage": zeilen[0], "auth": auth})
            if not self.zugang or auth == "Basic " + base64.b64encode(self.zugang.encode()).decode():
                break
            k.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                      b"Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n")
        s = socket.create_connection(("127.0.0.1", self.weiter))
        # As proxies do: small records relayed at once, not held for Nagle.
        for verbindung in (k, s):
            verbindung.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.sendall(kopf + b"\r\n\r\n" + puffer)
        for a, b in ((k, s), (s, k)):
            threading.Thread(target=self.leiten, args=(a, b), daemon=True).start()

    @staticmethod
    def leiten(a, b):
        try:
            while True:
                d = a.recv(65536)
                if not d:
                    break
                b.sendall(d)
        except OSError:
            pass
        try:
            b.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        a.close()

    def ende(self):
        self.lauscher.close()
