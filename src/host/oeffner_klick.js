/* The link-opening service's click handling: a link with target _blank, or
   clicked with Ctrl or Shift, opens in the user's default program. Runs late
   (window, bubbling), so every click that the page or the bridge script has
   cancelled is left alone. */
(function () {
  'use strict';
  var SCHEMEN = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var pfad = typeof e.composedPath === 'function' ? e.composedPath() : [];
    var a = null;
    for (var i = 0; i < pfad.length; i++) {
      if (pfad[i] instanceof HTMLAnchorElement || pfad[i] instanceof SVGAElement) { a = pfad[i]; break; }
    }
    if (!a) return;
    var href = a.href && a.href.baseVal !== undefined ? a.href.animVal : a.href;
    if (!href) return;
    var ziel = a.target && a.target.baseVal !== undefined ? a.target.animVal : a.target;
    if (ziel !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    var url;
    try { url = new URL(href, window.location.href); } catch (x) { return; }
    if (SCHEMEN.indexOf(url.protocol) < 0) return;
    e.preventDefault();
    var host = window.__ORVEL_HOST__;
    if (host) host.invoke('oeffner_oeffnen', { url: url.href }).catch(function () {});
  });
})();
