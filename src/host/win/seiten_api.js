/* The page's door to the shell on Windows: window.__ORVEL_HOST__.invoke(cmd,
   args) over the web view's message channel. Only top-level documents of the
   permitted origins get it; whether a call is let through is decided by the
   host, from the address the engine reports, never by this script. */
(function () {
  'use strict';
  var kanal = window.chrome && window.chrome.webview;
  if (!kanal || window !== window.top || window.__ORVEL_HOST__) return;
  var URSPRUENGE = __URSPRUENGE__;
  var hier = window.location.origin;
  var erlaubt = URSPRUENGE.some(function (muster) {
    var stern = muster.indexOf('://*.');
    if (stern < 0) return muster === hier;
    var vorne = muster.slice(0, stern + 3);
    var hinten = muster.slice(stern + 4);
    return hier.indexOf(vorne) === 0 && hier.length > vorne.length + hinten.length &&
      hier.slice(-hinten.length) === hinten;
  });
  if (!erlaubt) return;

  var naechste = 1;
  var offen = new Map();
  kanal.addEventListener('message', function (e) {
    var m;
    try { m = JSON.parse(e.data); } catch (x) { return; }
    var p = m && offen.get(m.id);
    if (!p) return;
    offen.delete(m.id);
    if (m.ok) {
      var wert;
      try { wert = JSON.parse(m.wert); } catch (x) { p.reject(String(x)); return; }
      p.resolve(wert);
    } else {
      p.reject(String(m.fehler));
    }
  });

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var text;
      try {
        text = JSON.stringify({ id: naechste, cmd: String(cmd),
                                args: JSON.stringify(args === undefined ? null : args) });
      } catch (x) {
        reject(String(x));
        return;
      }
      offen.set(naechste++, { resolve: resolve, reject: reject });
      kanal.postMessage(text);
    });
  }

  Object.defineProperty(window, '__ORVEL_HOST__', {
    value: Object.freeze({ invoke: invoke }),
    enumerable: false, configurable: false, writable: false
  });
})();
