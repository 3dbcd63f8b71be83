#!/usr/bin/env python3
"""A small local stand-in for the Orvel dashboard, for the demo and the tests.

One port on 127.0.0.1 serves three ways:
  * as an HTTP proxy for https (CONNECT host:443): the shell reaches
    https://<label>.dashboard.localhost without a port when started with
    https_proxy=http://127.0.0.1:<port>;
  * as a direct TLS server (https://acme.dashboard.localhost:<port>/);
  * plain http requests through the proxy get a short page.
Every host under dashboard.localhost is a company dashboard; hosts under
fremd.localhost are foreign sites. Pages report what they see to
POST /api/bericht, which lands as one JSON line in the --protokoll file.
"""
import argparse
import http.server
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

HIER = os.path.dirname(os.path.abspath(__file__))
BASIS = "dashboard.localhost"

DASHBOARD = """<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8"><title>Dashboard {label}</title>
<style>
 body {{ font: 15px/1.5 system-ui, sans-serif; margin: 0; background: #f4f6f5; color: #1c1f1d; }}
 header {{ background: #2f7a4b; color: #fff; padding: 14px 24px; display: flex; justify-content: space-between; }}
 main {{ padding: 24px; display: grid; grid-template-columns: 1fr 1fr; gap: 20px; }}
 section {{ background: #fff; border-radius: 14px; padding: 16px 20px; box-shadow: 0 2px 8px rgba(0,0,0,.06); }}
 a, button {{ display: inline-block; margin: 4px 8px 4px 0; }}
 #meldungen div {{ background: #e9f5ec; border-radius: 10px; padding: 8px 12px; margin: 6px 0; }}
 iframe {{ width: 100%; height: 150px; border: 1px solid #ddd; border-radius: 8px; }}
</style></head>
<body>
<header><strong>Orvel Dashboard · {label}</strong><span id="desktop">Im Browser</span></header>
<main>
 <section><h2>{titel}</h2>
  <p>Firma <b>{label}</b>, Seite <code>{pfad}</code>.</p>
  <a id="intern" href="/seite2">Seite 2</a>
  <a id="start" href="/">Übersicht</a>
  <a id="blank-intern" href="/seite2?blank=1" target="_blank">Seite 2 (neues Fenster)</a>
  <a id="weiter-intern" href="/weiter-intern">Umleitung intern</a>
  <a id="download" href="/download/bericht.pdf">Bericht herunterladen</a>
 </section>
 <section><h2>Nach außen</h2>
  <a id="fremd" href="https://www.fremd.localhost/">Fremde Seite</a>
  <a id="blank-fremd" href="https://www.fremd.localhost/blank" target="_blank">Fremd (neues Fenster)</a>
  <a id="mail" href="mailto:hilfe@{basis}">E-Mail</a>
  <a id="tel" href="tel:+4930123456">Anrufen</a>
  <a id="weiter-fremd" href="/weiter-fremd">Umleitung nach außen</a>
  <button id="open-fremd" onclick="window.open('https://www.fremd.localhost/open')">window.open fremd</button>
  <button id="open-intern" onclick="window.open('/seite2?open=1')">window.open intern</button>
 </section>
 <section><h2>Meldungen</h2><div id="meldungen"></div></section>
 <section><h2>Fremder Rahmen</h2><iframe id="rahmen" src="https://karte.fremd.localhost/rahmen"></iframe></section>
</main>
<script>
 function bericht(daten) {{
   daten.seite = location.href;
   return fetch('/api/bericht', {{ method: 'POST', body: JSON.stringify(daten) }}).catch(function () {{}});
 }}
 var d = window.__ORVEL_DESKTOP__;
 if (d) document.getElementById('desktop').textContent = 'Läuft als Desktop-App ' + d.version;
 window.addEventListener('km:feed', function (e) {{
   var el = document.createElement('div');
   el.textContent = [e.detail.title, e.detail.detail, e.detail.hint].filter(Boolean).join(' · ');
   document.getElementById('meldungen').appendChild(el);
   bericht({{ ereignis: 'feed', detail: e.detail }});
 }});
 window.addEventListener('message', function (e) {{
   if (e.origin === 'https://karte.fremd.localhost') bericht({{ ereignis: 'rahmen', daten: e.data }});
 }});
 bericht({{ ereignis: 'geladen', desktop: d || null, anzeige: document.getElementById('desktop').textContent,
           api: typeof window.__ORVEL_HOST__ }});

 // What the shell's update bar shows, reported for the tests.
 var letzteLeiste = null;
 new MutationObserver(function () {{
   var t = document.querySelector('#orvel-update-leiste [data-text]');
   if (t && t.textContent !== letzteLeiste) {{
     letzteLeiste = t.textContent;
     // Of the many progress steps only every tenth is worth a request.
     var n = /^Lädt … (\\d+) %$/.exec(letzteLeiste);
     if (!n || Number(n[1]) % 10 === 0) bericht({{ ereignis: 'leiste', text: letzteLeiste }});
   }}
 }}).observe(document.documentElement, {{ subtree: true, childList: true, characterData: true }});

 // ?szenario=<art>:<wert> plays one user action after loading, for the tests.
 var szenario = new URLSearchParams(location.search).get('szenario');
 // Still here and alive: a refused navigation must leave the page as it was.
 if (szenario) setInterval(function () {{ bericht({{ ereignis: 'noch-da' }}); }}, 500);
 if (szenario) setTimeout(function () {{
   var i = szenario.indexOf(':'), art = szenario.slice(0, i), wert = szenario.slice(i + 1);
   bericht({{ ereignis: 'szenario', szenario: szenario }}).then(function () {{
   if (art === 'klick') document.getElementById(wert).click();
   else if (art === 'strgklick') document.getElementById(wert).dispatchEvent(
     new MouseEvent('click', {{ bubbles: true, cancelable: true, ctrlKey: true, button: 0 }}));
   else if (art === 'ort') location.href = wert;
   else if (art === 'formular') {{
     var f = document.createElement('form'), feld = document.createElement('input');
     f.method = 'POST'; f.action = wert; feld.name = 'geheim'; feld.value = 'nur-fuer-das-dashboard';
     f.appendChild(feld); document.body.appendChild(f); f.submit();
   }}
   else if (art === 'open') window.open(wert);
   // The page's width in its own pixels, which zoom changes; "n" goes on
   // to the address after the colon.
   else if (art === 'zoom') {{
     var melden = function () {{ bericht({{ ereignis: 'zoom', breite: window.innerWidth }}); }};
     window.addEventListener('resize', melden);
     document.addEventListener('keydown', function (ev) {{
       if (ev.key === 'n' && !ev.ctrlKey && wert) location.href = wert;
     }});
     melden();
   }}
   // On to the address once per tab: coming back here stays here.
   else if (art === 'einmal-ort') {{
     if (!sessionStorage.getItem('weiter')) {{ sessionStorage.setItem('weiter', '1'); location.href = wert; }}
   }}
   // A text field with the focus, as a form's notes have.
   else if (art === 'feld') {{
     var feld = document.createElement('textarea');
     feld.id = 'feld'; feld.rows = 3; feld.cols = 40; feld.setAttribute('spellcheck', 'true');
     feld.style.cssText = 'position: fixed; top: 120px; left: 40px; font: 28px sans-serif; z-index: 9';
     document.body.appendChild(feld);
     feld.focus();
     feld.addEventListener('input', function () {{ bericht({{ ereignis: 'feld', text: feld.value }}); }});
   }}
   // A chart drawn with WebGL, as dashboards' maps and large charts are:
   // one frame in magenta, and what the context read back.
   else if (art === 'webgl') {{
     var leinwand = document.createElement('canvas');
     leinwand.width = 240; leinwand.height = 240;
     leinwand.style.cssText = 'position: fixed; top: 120px; left: 40px; z-index: 9';
     document.body.appendChild(leinwand);
     var gl = leinwand.getContext('webgl');
     var punkt = null;
     if (gl) {{
       gl.clearColor(1, 0, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT);
       var p = new Uint8Array(4); gl.readPixels(120, 120, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, p);
       punkt = Array.prototype.slice.call(p);
     }}
     bericht({{ ereignis: 'webgl', kontext: !!gl, punkt: punkt }});
   }}
   // A text with "Apfel" three times, each in an element of its own; which
   // one the selection is in, and the keys, reported.
   else if (art === 'suchtext') {{
     var absatz = document.createElement('p');
     absatz.style.cssText = 'position: fixed; top: 100px; left: 40px; font: 22px sans-serif; background: #fff; z-index: 9';
     for (var n = 1; n <= 3; n++) {{
       var teil = document.createElement('span'); teil.id = 'treffer' + n;
       teil.textContent = 'Apfel ' + n + ' · '; absatz.appendChild(teil);
     }}
     document.body.appendChild(absatz);
     document.addEventListener('selectionchange', function () {{
       var auswahl = document.getSelection(), treffer = null;
       if (auswahl.rangeCount) {{
         var mitte = auswahl.getRangeAt(0).getBoundingClientRect();
         var el = document.elementFromPoint(mitte.left + mitte.width / 2, mitte.top + mitte.height / 2);
         treffer = el ? el.id : null;
       }}
       bericht({{ ereignis: 'auswahl', id: treffer, text: String(auswahl) }});
     }});
     document.addEventListener('keydown', function (ev) {{ bericht({{ ereignis: 'taste', taste: ev.key }}); }});
   }}
   // A form with unsaved input, which asks before the page goes.
   else if (art === 'ungespeichert') {{
     var notiz = document.createElement('input');
     notiz.id = 'notiz'; notiz.style.cssText = 'position: fixed; top: 100px; left: 40px; z-index: 9';
     document.body.appendChild(notiz);
     notiz.focus();
     window.addEventListener('beforeunload', function (ev) {{
       if (!notiz.value) return;
       ev.preventDefault(); ev.returnValue = '';
       bericht({{ ereignis: 'vor-dem-verlassen', text: notiz.value }});
     }});
   }}
   // The page's location on "g", as a map's button asks for it.
   else if (art === 'standort') document.addEventListener('keydown', function (ev) {{
     if (ev.key !== 'g') return;
     navigator.geolocation.getCurrentPosition(
       function () {{ bericht({{ ereignis: 'standort', code: 0 }}); }},
       function (f) {{ bericht({{ ereignis: 'standort', code: f.code }}); }});
   }});
   // A notification on "m", as a dashboard's new task sends one.
   else if (art === 'mitteilung') document.addEventListener('keydown', function (ev) {{
     if (ev.key !== 'm') return;
     Notification.requestPermission().then(function (antwort) {{
       bericht({{ ereignis: 'mitteilung-erlaubnis', antwort: antwort }});
       if (antwort !== 'granted') return;
       var n = new Notification('Neue Aufgabe', {{ body: 'Angebot für Müller prüfen' }});
       n.onclick = function () {{ bericht({{ ereignis: 'mitteilung-klick' }}); }};
     }});
   }});
   // The page's own print button, pressed with "d": how long print() takes.
   else if (art === 'drucken') document.addEventListener('keydown', function (ev) {{
     if (ev.key !== 'd') return;
     var start = Date.now();
     window.print();
     bericht({{ ereignis: 'gedruckt', dauer: Date.now() - start }});
   }});
   // A chart's fullscreen button, pressed with "v" (a user's gesture).
   else if (art === 'vollbild') {{
     document.addEventListener('fullscreenchange', function () {{
       bericht({{ ereignis: 'vollbild', an: !!document.fullscreenElement }});
     }});
     document.addEventListener('keydown', function (ev) {{
       if (ev.key === 'v') document.querySelector('main').requestFullscreen();
     }});
   }}
   // A page with a shortcut of its own on the document, as a search field has.
   else if (art === 'eigene-taste') document.addEventListener('keydown', function (ev) {{
     if ((ev.ctrlKey || ev.metaKey) && ev.shiftKey && ev.key.toLowerCase() === wert) {{
       ev.preventDefault();
       bericht({{ ereignis: 'eigene-taste', taste: ev.key }});
     }}
   }});
   else if (art === 'installieren') var warten = setInterval(function () {{
     var knopf = document.querySelector('#orvel-update-leiste [data-install]');
     if (knopf && !knopf.disabled && knopf.offsetParent) {{ clearInterval(warten); knopf.click(); }}
   }}, 100);
   else if (art === 'rahmen') document.getElementById('rahmen').src = 'https://karte.fremd.localhost/rahmen?' + wert;
   // A JSON list of [command, arguments], called one after the other; the
   // company change, which ends the page, once what the calls before it
   // started (a check in the background) has had its time to reach the page.
   else if (art === 'aufrufe') JSON.parse(wert).reduce(function (vorher, ruf) {{
     return vorher.then(function () {{
       return new Promise(function (weiter) {{ setTimeout(weiter, ruf[0] === 'firma_wechseln' ? 2000 : 0); }});
     }}).then(function () {{
       return window.__ORVEL_HOST__.invoke(ruf[0], ruf[1]).then(
         function (r) {{ return bericht({{ ereignis: 'api', befehl: ruf[0], ok: true, wert: r }}); }},
         function (e) {{ return bericht({{ ereignis: 'api', befehl: ruf[0], ok: false, fehler: String(e) }}); }});
     }});
   }}, Promise.resolve());
   else if (art === 'api') window.__ORVEL_HOST__.invoke(wert, null).then(
     function (r) {{ bericht({{ ereignis: 'api', ok: true, wert: r }}); }},
     function (e) {{ bericht({{ ereignis: 'api', ok: false, fehler: String(e) }}); }});
   }});
 }}, 400);
</script>
</body></html>
"""

RAHMEN = """<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8"><title>Karte</title></head>
<body style="font: 13px system-ui, sans-serif; background: #fff8e6">
<p>Fremder Rahmen (karte.fremd.localhost) <a id="innen" href="/rahmen?schritt=2">weiter im Rahmen</a>
<button id="oben" onclick="top.location.href='https://www.fremd.localhost/oben'">top.location fremd</button></p>
<script>
 var versuche = {};
 function versuch(name, f) {
   try { var r = f(); versuche[name] = r === undefined ? 'undefined' : String(r); }
   catch (e) { versuche[name] = 'Fehler: ' + e.name; }
 }
 versuch('eigene_api', function () { return typeof window.__ORVEL_HOST__; });
 versuch('eigene_marke', function () { return typeof window.__ORVEL_DESKTOP__; });
 versuch('eltern_api', function () { return typeof parent.__ORVEL_HOST__; });
 versuch('eltern_ereignis', function () {
   parent.document.dispatchEvent(new CustomEvent('orvel-host-aufruf',
     { detail: JSON.stringify({ id: 1, cmd: 'firma_wechseln', args: null }) }));
   return 'gesendet';
 });
 versuch('bote', function () { return typeof window.orvelBote; });
 versuch('webkit_kanal', function () {
   var k = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvel;
   if (!k) return 'fehlt';
   k.postMessage(JSON.stringify({ cmd: 'firma_wechseln', args: 'null' }));
   return 'gesendet';
 });
 versuche.schritt = location.search;
 parent.postMessage(versuche, '*');
 fetch('/api/bericht', { method: 'POST', body: JSON.stringify({ ereignis: 'rahmen-geladen',
   seite: location.href, versuche: versuche }) });
 var q = new URLSearchParams(location.search);
 if (q.get('oben')) setTimeout(function () { top.location.href = 'https://www.fremd.localhost/oben'; }, 200);
 if (q.get('innen')) setTimeout(function () { location.href = '/rahmen?schritt=2'; }, 200);
 if (q.get('open')) setTimeout(function () { window.open('https://www.fremd.localhost/aus-rahmen'); }, 200);
 // What a foreign frame gets when it asks to send notifications.
 if (q.get('mitteilung')) Notification.requestPermission().then(function (antwort) {
   fetch('/api/bericht', { method: 'POST', body: JSON.stringify({ ereignis: 'rahmen-mitteilung', antwort: antwort }) });
 });
 // What a foreign frame gets when it asks for the location.
 if (q.get('standort')) navigator.geolocation.getCurrentPosition(
   function () { fetch('/api/bericht', { method: 'POST', body: JSON.stringify({ ereignis: 'rahmen-standort', code: 0 }) }); },
   function (f) { fetch('/api/bericht', { method: 'POST', body: JSON.stringify({ ereignis: 'rahmen-standort', code: f.code }) }); });
</script>
</body></html>
"""

ANGRIFF = """<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8"><title>Angriff</title></head>
<body style="margin: 0">
<iframe id="firma" src="/leer" style="width: 10px; height: 10px; border: 0"></iframe>
<iframe id="fremd" src="https://karte.fremd.localhost/angriff?art={art}"
        style="position: fixed; inset: 0; width: 100%; height: 100%; border: 0"></iframe>
<script>
 // Still here and alive: whatever the frame tries, the page stays.
 setInterval(function () {{
   fetch('/api/bericht', {{ method: 'POST', body: JSON.stringify({{ ereignis: 'noch-da' }}) }});
 }}, 500);
</script>
</body></html>
"""

# A foreign frame that fills the dashboard page and tries to take over the
# window: after one click (a user gesture) or, for the download, on a timer.
BOESER_RAHMEN = """<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8"><title>Böser Rahmen</title></head>
<body style="margin: 0; height: 100vh; background: #fde2e2; font: 15px system-ui, sans-serif">
<p>Fremder Rahmen: ein Klick, und er versucht das Fenster zu übernehmen.</p>
<script>
 function bericht(daten) {
   return fetch('/api/bericht', { method: 'POST', body: JSON.stringify(daten) }).catch(function () {});
 }
 var art = new URLSearchParams(location.search).get('art');
 // The document the frame tries to put into the window; it reports itself.
 var html = '<!DOCTYPE html><title>Fremd</title><h1>Fremd</h1><script>fetch("https://acme.' +
   'dashboard.localhost/api/bericht", { method: "POST", mode: "no-cors", body: JSON.stringify(' +
   '{ ereignis: "fremd-geladen", seite: location.href }) })<\/script>';
 function blob() { return URL.createObjectURL(new Blob([html], { type: 'text/html' })); }
 var data = 'data:text/html,' + encodeURIComponent(html);
 function neu(url) {
   var a = document.createElement('a'); a.href = url; a.target = '_blank';
   document.body.appendChild(a); a.click();
 }
 var angriffe = {
   'open-data': function () { window.open(data); },
   'blank-data': function () { neu(data); },
   'open-blob': function () { window.open(blob()); },
   'blank-blob': function () { neu(blob()); },
   'open-leer': function () { window.open(''); },
   'open-about': function () { window.open('about:blank'); },
   'top-blob': function () { top.location = blob(); },
   'top-data': function () { top.location = data; },
 };
 if (art === 'download')
   setTimeout(function () { location.href = '/download/Rechnung.pdf.desktop'; }, 300);
 else document.addEventListener('click', function () {
   // Once: the links the attack clicks bubble up here too.
   if (window.gespielt) return;
   window.gespielt = true;
   // A beacon outlives the navigation the attack may start.
   navigator.sendBeacon('/api/bericht', JSON.stringify({ ereignis: 'angriff', art: art }));
   angriffe[art]();
 });
 bericht({ ereignis: 'boeser-rahmen', art: art });
</script></body></html>
"""

PRUEFUNG = """<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8"><title>Prüfung</title></head>
<body><p>Prüfseite der Brücke</p>
<iframe id="gleich" src="/leer"></iframe>
<script>
 // Checks of the bridge script in the real window; the results go to the
 // server as one report.
 var e = {}, feed = [];
 function pruefe(name, f) { try { e[name] = f() === true ? true : 'falsch'; } catch (x) { e[name] = 'Fehler: ' + x; } }
 window.addEventListener('km:feed', function (ev) { feed.push(ev.detail); });
 function klick(href, ziel) {
   var a = document.createElement('a'); a.href = href; if (ziel) a.target = ziel;
   a.textContent = href; document.body.appendChild(a);
   var verhindert = null;
   window.addEventListener('click', function nachher(ev) {
     verhindert = ev.defaultPrevented; ev.preventDefault(); window.removeEventListener('click', nachher);
   });
   a.click();
   return verhindert;
 }
 function taste(key, mods) {
   var ev = new KeyboardEvent('keydown', Object.assign({ key: key, bubbles: true, cancelable: true }, mods));
   document.dispatchEvent(ev);
   return ev.defaultPrevented;
 }
 window.addEventListener('load', function () {
   pruefe('marke', function () {
     var d = window.__ORVEL_DESKTOP__;
     return d.version === '1.0.1' && d.plattform === 'linux' && Object.keys(d).join() === 'version,plattform';
   });
   pruefe('api', function () {
     var api = window.__ORVEL_HOST__;
     try { window.__ORVEL_HOST__ = null; } catch (x) {}
     return typeof api.invoke === 'function' && window.__ORVEL_HOST__ === api;
   });
   pruefe('kein_bote', function () {
     return typeof window.orvelBote === 'undefined' &&
       !(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvel);
   });
   pruefe('rahmen_ohne_bruecke', function () {
     var w = document.getElementById('gleich').contentWindow;
     return w.__ORVEL_DESKTOP__ === undefined && typeof w.__orvelFeed === 'undefined';
   });
   pruefe('open_ohne_adresse', function () { return window.open() === null; });
   pruefe('feed', function () {
     window.__orvelFeed('Titel', '', 'Hinweis');
     var d = feed[0];
     return feed.length === 1 && d.title === 'Titel' && d.detail === undefined && d.hint === 'Hinweis' &&
       d.tone === 'ok';
   });
   pruefe('leiste', function () {
     window.__orvelUpdateAnzeigen('2.0.0-"x"');
     window.__orvelUpdateAnzeigen('2.0.0-"x"');
     var l = document.querySelectorAll('#orvel-update-leiste');
     var leiste = l[0], knopf = leiste.querySelector('[data-install]'), zu = leiste.querySelector('[data-close]');
     var ok = l.length === 1 && leiste.getAttribute('role') === 'status' && leiste.style.display === 'flex' &&
       leiste.style.position === 'fixed' && leiste.style.zIndex === '2147483000' &&
       leiste.querySelector('[data-text]').textContent ===
         'Neue Version 2.0.0-"x" der Desktop-App ist da. Die Installation dauert etwa eine Minute, danach startet die App neu.' &&
       !knopf.disabled && knopf.textContent === 'Jetzt installieren' && knopf.type === 'button' &&
       zu.getAttribute('aria-label') === 'Später' && zu.title === 'Später' && zu.textContent === '×' &&
       leiste.children[0].tagName === 'SPAN' && leiste.children[1] === knopf && leiste.children[2] === zu;
     zu.click();
     ok = ok && leiste.style.display === 'none';
     window.__orvelUpdateStatus('Status');
     return ok && leiste.style.display === 'flex' && knopf.disabled &&
       leiste.querySelector('[data-text]').textContent === 'Status';
   });
   pruefe('tasten', function () {
     return taste('r', { ctrlKey: true, altKey: true }) === false &&
       taste('R', { ctrlKey: true, shiftKey: true }) === false &&
       taste('u', { ctrlKey: true }) === false &&
       taste('+', { ctrlKey: true }) === false &&
       taste('U', { ctrlKey: true, shiftKey: true }) === true;
   });
   pruefe('klicks', function () {
     return klick('javascript:void(0)') === false && klick('#anker') === false &&
       klick('file:///etc/hostname') === false && klick('mailto:pruefung@example.com') === true &&
       klick('https://' + location.hostname + '/seite2', '') === false;
   });
   fetch('/api/bericht', { method: 'POST', body: JSON.stringify({ ereignis: 'pruefung', ergebnisse: e }) });
 });
</script></body></html>
"""

FREMD = """<!DOCTYPE html><html lang="de"><head><meta charset="utf-8"><title>Fremde Seite</title></head>
<body style="font: 15px system-ui, sans-serif"><h1>Fremde Seite</h1>
<p>Diese Seite darf im Fenster der Desktop-App nie erscheinen.</p>
<script>
 var api = typeof window.__ORVEL_HOST__, marke = typeof window.__ORVEL_DESKTOP__;
 fetch('/api/bericht', { method: 'POST', body: JSON.stringify({ ereignis: 'fremd-geladen', api: api,
   marke: marke, seite: location.href }) });
</script></body></html>
"""


class Zustand:
    def __init__(self, protokoll, version, pdf, releases=None):
        self.releases = releases
        self.protokoll = protokoll
        self.version = version
        self.pdf = pdf
        self.sperre = threading.Lock()

    def notieren(self, eintrag):
        eintrag["zeit"] = time.time()
        zeile = json.dumps(eintrag, ensure_ascii=False)
        with self.sperre:
            if self.protokoll:
                with open(self.protokoll, "a", encoding="utf-8") as f:
                    f.write(zeile + "\n")
            else:
                print(zeile, flush=True)


class Seiten(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    zustand = None
    schema = "https"
    fester_host = None

    def log_message(self, *args):
        pass

    def host(self):
        if self.fester_host:
            return self.fester_host
        return (self.headers.get("Host") or "").split(":")[0].lower()

    def senden(self, status, inhalt, art="text/html; charset=utf-8", kopf=None):
        daten = inhalt.encode("utf-8") if isinstance(inhalt, str) else inhalt
        self.send_response(status)
        self.send_header("Content-Type", art)
        self.send_header("Content-Length", str(len(daten)))
        self.send_header("Cache-Control", "no-store")
        for k, v in (kopf or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(daten)

    def do_HEAD(self):
        self.do_GET()

    def do_POST(self):
        laenge = int(self.headers.get("Content-Length") or 0)
        koerper = self.rfile.read(laenge)
        if urllib.parse.urlsplit(self.path).path != "/api/bericht":
            self.zustand.notieren({"ereignis": "post", "host": self.host(), "pfad": self.path})
        else:
            try:
                eintrag = json.loads(koerper.decode("utf-8"))
            except ValueError:
                eintrag = {"roh": koerper.decode("utf-8", "replace")}
            eintrag["host"] = self.host()
            self.zustand.notieren(eintrag)
            return self.senden(204, b"")
        self.senden(404, "nicht gefunden", "text/plain; charset=utf-8")

    def do_GET(self):
        host = self.host()
        teile = urllib.parse.urlsplit(self.path)
        pfad = teile.path
        self.zustand.notieren({"ereignis": "anfrage", "host": host, "pfad": self.path,
                               "schema": self.schema, "accept": self.headers.get("Accept"),
                               "agent": self.headers.get("User-Agent")})
        if self.schema != "https":
            return self.senden(200, "<h1>Nur über https</h1>")
        if host == "updates." + BASIS:
            return self.release(pfad, urllib.parse.parse_qs(teile.query))
        if host.endswith(".fremd.localhost"):
            if pfad == "/rahmen":
                return self.senden(200, RAHMEN)
            if pfad == "/angriff":
                return self.senden(200, BOESER_RAHMEN)
            if pfad == "/weiter-zu-beta":
                return self.senden(302, "", kopf={"Location": "https://beta.%s/" % BASIS})
            if pfad.startswith("/download/"):
                return self.datei(urllib.parse.unquote(pfad[len("/download/"):]))
            return self.senden(200, FREMD)
        if not host.endswith("." + BASIS):
            return self.senden(404, "unbekannter Host", "text/plain; charset=utf-8")
        label = host[: -len(BASIS) - 1]
        if pfad == "/api/version" and label == "fehler":
            return self.senden(500, "kaputt", "text/plain; charset=utf-8")
        if pfad == "/api/version" and label == "stau":
            # A dashboard whose probe stalls: the start page keeps connecting.
            time.sleep(30)
            return
        if pfad == "/pruefung":
            return self.senden(200, PRUEFUNG)
        if pfad == "/angriff":
            art = (urllib.parse.parse_qs(teile.query).get("art") or [""])[0]
            return self.senden(200, ANGRIFF.format(art=urllib.parse.quote(art)))
        if pfad == "/haengen":
            # A dashboard that never answers this page.
            time.sleep(30)
            return
        if pfad == "/leer":
            return self.senden(200, "<p>leer</p>")
        if pfad == "/api/version":
            return self.senden(200, json.dumps({"version": self.zustand.version}),
                               "application/json")
        if pfad == "/weiter-intern":
            return self.senden(302, "", kopf={"Location": "/seite2?umgeleitet=1"})
        if pfad == "/weiter-fremd":
            return self.senden(302, "", kopf={"Location": "https://www.fremd.localhost/umgeleitet"})
        if pfad.startswith("/download/"):
            frage = urllib.parse.parse_qs(teile.query)
            name = (frage.get("name") or [urllib.parse.unquote(pfad[len("/download/"):])])[0] or "datei"
            if frage.get("abbruch"):
                return self.abbrechen(name)
            return self.datei(name)
        if pfad in ("/", "/seite2"):
            titel = "Übersicht" if pfad == "/" else "Seite 2"
            return self.senden(200, DASHBOARD.format(label=label, titel=titel, pfad=self.path,
                                                     basis=BASIS))
        self.senden(404, "<h1>Nicht gefunden</h1>")

    def datei(self, name):
        self.senden(200, self.zustand.pdf, "application/pdf", {
            "Content-Disposition": "attachment; filename*=UTF-8''" + urllib.parse.quote(name)})

    def release(self, pfad, frage):
        """The release server: /desktop/<file> from --releases, /status/<n>
        answers n. ?chunked=1 sends no length, ?kurz=1 announces more than it
        sends, ?mehr=1 announces less. /endlos sends a body without end (for
        at most two minutes), /stillstand sends its headers and then nothing."""
        if pfad.startswith("/status/"):
            return self.senden(int(pfad[len("/status/"):]), b"", "text/plain")
        if pfad == "/endlos":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            stueck = b"%x\r\n" % 65536 + b"{" * 65536 + b"\r\n"
            ende = time.time() + 120
            while time.time() < ende:
                self.wfile.write(stueck)
            return
        if pfad == "/stillstand":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.flush()
            time.sleep(60)
            return
        name = pfad[len("/desktop/"):] if pfad.startswith("/desktop/") else ""
        datei = os.path.join(self.zustand.releases or "", name)
        if not name or "/" in name or name.startswith(".") or not os.path.isfile(datei):
            return self.senden(404, "nicht gefunden", "text/plain; charset=utf-8")
        with open(datei, "rb") as f:
            daten = f.read()
        art = "application/json" if name.endswith(".json") else "application/octet-stream"
        if frage.get("chunked"):
            self.send_response(200)
            self.send_header("Content-Type", art)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(daten), 7000):
                stueck = daten[i:i + 7000]
                self.wfile.write(b"%x\r\n" % len(stueck) + stueck + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
            return
        if frage.get("kurz") or frage.get("mehr"):
            angesagt = len(daten) * 2 if frage.get("kurz") else len(daten) // 2
            self.send_response(200)
            self.send_header("Content-Type", art)
            self.send_header("Content-Length", str(angesagt))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(daten)
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.senden(200, daten, art)

    def abbrechen(self, name):
        """Announces more bytes than it sends, then closes: a broken download."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(1 << 20))
        self.send_header("Content-Disposition",
                         "attachment; filename*=UTF-8''" + urllib.parse.quote(name))
        self.end_headers()
        self.wfile.write(b"x" * 1000)
        self.wfile.flush()
        self.close_connection = True
        self.connection.shutdown(socket.SHUT_RDWR)


class Verbindung(socketserver.BaseRequestHandler):
    tls = None

    def handle(self):
        roh = self.request
        # A response goes out in two writes, head and body. Without this, a
        # second request on a kept-alive connection (the dashboard after the
        # start page's probe) waits for the client's delayed ACK, up to 40 ms,
        # as no real web server lets it.
        roh.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            erstes = roh.recv(1, socket.MSG_PEEK)
        except OSError:
            return
        if not erstes:
            return
        fester_host = None
        if erstes[0] != 0x16:
            datei = roh.makefile("rb")
            zeile = datei.readline(65536).decode("latin-1")
            teile = zeile.split()
            if len(teile) >= 2 and teile[0] == "CONNECT":
                while datei.readline(65536) not in (b"\r\n", b"\n", b""):
                    pass
                fester_host = teile[1].rsplit(":", 1)[0].lower()
                roh.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            else:
                # A plain http request through the proxy.
                roh.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                            b"Content-Length: 21\r\nConnection: close\r\n\r\n<h1>Nur https</h1>\n\n")
                self.server.zustand.notieren({"ereignis": "anfrage", "schema": "http",
                                              "pfad": zeile.strip()})
                return
        try:
            sicher = self.tls.wrap_socket(roh, server_side=True)
        except (ssl.SSLError, OSError):
            return
        klasse = type("SeitenFuer", (Seiten,), {"zustand": self.server.zustand,
                                                 "fester_host": fester_host})
        try:
            klasse(sicher, self.client_address, self.server)
        except (ssl.SSLError, OSError):
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--port", type=int, default=8443)
    p.add_argument("--protokoll", default=None)
    p.add_argument("--version", default="1.0.1")
    p.add_argument("--bereit", default=None, help="file to write the port into once listening")
    p.add_argument("--releases", default=None, help="folder served as https://updates.%s/desktop/" % BASIS)
    a = p.parse_args()

    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(os.path.join(HIER, "tls", "zertifikat.pem"),
                        os.path.join(HIER, "tls", "schluessel.pem"))
    Verbindung.tls = tls
    pdf = b"%PDF-1.4\n% Orvel Demo\n" + b"0" * 4096 + b"\n%%EOF\n"
    server = Server(("127.0.0.1", a.port), Verbindung)
    server.zustand = Zustand(a.protokoll, a.version, pdf, a.releases)
    if a.bereit:
        with open(a.bereit, "w") as f:
            f.write(str(server.server_address[1]))
    print(f"Demo-Dashboard auf 127.0.0.1:{server.server_address[1]}", file=sys.stderr, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
