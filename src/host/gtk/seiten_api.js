/* The page's door to the shell: window.__ORVEL_HOST__.invoke(cmd, args). It
   only talks, through DOM events carrying JSON text, to the host's script in
   an isolated world; whether a call is let through is decided there and in
   the host, never here. */
(function () {
  'use strict';
  if (window.__ORVEL_HOST__) return;
  var naechste = 1;
  var offen = new Map();

  document.addEventListener('orvel-host-antwort', function (e) {
    var m;
    try { m = JSON.parse(e.detail); } catch (x) { return; }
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
        text = JSON.stringify({ id: naechste, cmd: String(cmd), args: args === undefined ? null : args });
      } catch (x) {
        reject(String(x));
        return;
      }
      offen.set(naechste++, { resolve: resolve, reject: reject });
      document.dispatchEvent(new CustomEvent('orvel-host-aufruf', { detail: text }));
    });
  }

  Object.defineProperty(window, '__ORVEL_HOST__', {
    value: Object.freeze({ invoke: invoke }),
    enumerable: false, configurable: false, writable: false
  });
})();
