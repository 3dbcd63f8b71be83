/* Runs in the host's isolated world of a permitted top-level document only:
   the one place from which a page's call reaches the shell. */
(function () {
  'use strict';
  var bote = window.orvelBote;
  if (typeof bote !== 'function') {
    // No outpost in this web process: the door's own message handler, which
    // exists in this world alone.
    var griff = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.orvelTuer;
    if (!griff) return;
    bote = function (text, erfuellen, ablehnen) { griff.postMessage(text).then(erfuellen, ablehnen); };
  }

  function antworten(id, ergebnis) {
    ergebnis.id = id;
    document.dispatchEvent(new CustomEvent('orvel-host-antwort', { detail: JSON.stringify(ergebnis) }));
  }

  document.addEventListener('orvel-host-aufruf', function (e) {
    var m;
    try { m = JSON.parse(e.detail); } catch (x) { return; }
    if (!m || typeof m.id !== 'number' || typeof m.cmd !== 'string') return;
    var args = m.args === undefined ? null : m.args;
    // The answer goes on to the page from within the carrier's own call: a
    // promise in between would hold it until the engine's next task (6 ms
    // of the start page's first call); the page's listener runs as the
    // engine's event handler, after which its promises settle at once.
    var ablehnen = function (fehler) {
      antworten(m.id, { ok: false, fehler: fehler && fehler.message ? fehler.message : String(fehler) });
    };
    try {
      bote(JSON.stringify({ cmd: m.cmd, args: JSON.stringify(args) }), function (text) {
        antworten(m.id, JSON.parse(text));
      }, ablehnen);
    } catch (x) {
      ablehnen(x);
    }
  });
})();
