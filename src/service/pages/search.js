// The search page: runs the chosen site's do_ script with the query and
// shows what it reports. The script adds the books it finds to the task
// list itself (AddList) and reports through the page functions it names in
// _callbacklog (onSearchLog) and _callbackrunover (onSearchOver).
'use strict';

(function () {
  var L = Leafcast;
  var form = document.getElementById('search-form');
  var site = document.getElementById('site');
  var query = document.getElementById('query');
  var status = document.getElementById('status');
  var results = document.getElementById('results');
  var running = {};

  function setStatus(text, kind) {
    status.textContent = text;
    status.title = text;
    status.className = 'status' + (kind ? ' ' + kind : '');
  }

  function loadSites() {
    L.getJson('?ac=sites', function (sites) {
      site.innerHTML = '';
      (sites || [{ name: 'search', caption: 'search' }]).forEach(function (s) {
        var option = document.createElement('option');
        option.value = s.name;
        option.textContent = s.caption;
        site.appendChild(option);
      });
    });
  }

  // Parameters as name/value pairs; a separator of their own, so "||" in a
  // query stays part of the query.
  function params(pairs) {
    var sep = '\u001f';
    return '|-' + sep + '-|' + pairs.join(sep);
  }

  function start() {
    var q = query.value.trim();
    if (!q) {
      setStatus(L.t('empty'), 'warn');
      query.focus();
      return false;
    }
    var name = site.value || 'search';
    var result = L.call('run', name, 'search:' + q, params(['q', q]));
    if (result.error) {
      setStatus(L.t('failed', result.error), 'bad');
      return false;
    }
    running[result.value] = q;
    results.innerHTML = '';
    setStatus(L.t('searching', q));
    return true;
  }

  // Called by the program's search method (window.external.search).
  window.dosearch = function (q) {
    query.value = q === undefined || q === null ? '' : String(q);
    return start();
  };

  window.onSearchLog = function (id, msg) {
    L.line(results, id, msg);
    setStatus(msg);
  };

  // _return of the search script: the number of books found.
  window.onSearchOver = function (id, byUserStop, count) {
    var q = running[id] || query.value;
    delete running[id];
    if (byUserStop) setStatus(L.t('stopped'), 'warn');
    else if (Number(count) > 0) setStatus(L.t('found', count), 'good');
    else setStatus(L.t('none', q), 'warn');
  };

  form.addEventListener('submit', function (event) {
    event.preventDefault();
    start();
  });

  L.applyTexts();
  loadSites();
  setStatus(L.hasBridge() ? L.t('ready') : L.t('noBridge'), L.hasBridge() ? '' : 'warn');
  query.focus();
})();
