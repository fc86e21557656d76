// The log page: tools for the task list, and the log of the scripts this
// page starts. Such a script names onLog, onSpeed and onRunOver in its
// _callbacklog, _callbackspeed and _callbackrunover variables; each line
// carries the script's task id, a task's speed is shown on its own line.
'use strict';

(function () {
  var L = Leafcast;
  var log = document.getElementById('log');
  var rows = document.getElementById('rows');
  var status = document.getElementById('status');
  var speedLines = {};
  var demoQuery = '夜';

  function setStatus(text, kind) {
    status.textContent = text;
    status.title = text;
    status.className = 'status' + (kind ? ' ' + kind : '');
  }

  function report(result) {
    if (result.error) setStatus(L.t('failed', result.error), 'bad');
    refreshRows();
  }

  function refreshRows() {
    var count = L.call('listnum');
    rows.textContent = count.error ? '' : L.t('rows', count.value);
  }

  window.onLog = function (id, msg) {
    L.line(log, id, msg);
    setStatus(msg);
  };

  window.onSpeed = function (id, speed, progress) {
    var item = speedLines[id];
    var percent = Math.round(Number(progress) || 0);
    var text = speed + (percent > 0 ? '  ' + percent + '%' : '');
    if (!item) {
      item = speedLines[id] = L.line(log, id, '', 'speed');
    }
    item.lastChild.textContent = ' ' + text;
  };

  // The values after the first two are the script's _return, shown as they are.
  window.onRunOver = function (id, byUserStop) {
    var values = Array.prototype.slice.call(arguments, 2);
    delete speedLines[id];
    L.line(log, id, (byUserStop ? L.t('stop') : L.t('over')) +
           (values.length ? ': ' + values.join(', ') : ''), byUserStop ? 'stop' : 'over');
    refreshRows();
  };

  document.getElementById('open').addEventListener('click', function () {
    var home = L.call('_path');
    if (home.error) return report(home);
    report(L.call('opensavedir', home.value + 'download/'));
  });
  document.getElementById('clear').addEventListener('click', function () {
    report(L.call('dellist'));
  });
  document.getElementById('stop').addEventListener('click', function () {
    report(L.call('stop', -1));
  });
  document.getElementById('demo').addEventListener('click', function () {
    report(L.call('search', demoQuery));
  });

  L.applyTexts();
  if (L.hasBridge()) {
    var version = L.call('ver');
    setStatus('Leafcast ' + (version.value || ''));
    refreshRows();
    setInterval(refreshRows, 2000);
  } else {
    setStatus(L.t('noBridge'), 'warn');
  }
})();
