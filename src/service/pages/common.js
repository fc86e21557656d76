// Shared by the search and log pages: their texts in Chinese and English,
// and the calls into the program through window.external. In a plain
// browser there is no program behind the page; the pages say so instead of
// failing.
'use strict';

var Leafcast = (function () {
  var chinese = /^zh/i.test(navigator.language || 'zh');
  var texts = {
    site: ['站点', 'Site'],
    query: ['书名或作者', 'Title or author'],
    search: ['搜索', 'Search'],
    searching: ['正在搜索“%s”…', 'Searching for "%s"…'],
    found: ['找到 %s 本，已加入下载列表', '%s found and added to the task list'],
    none: ['没有找到“%s”', 'Nothing found for "%s"'],
    stopped: ['搜索已停止', 'Search stopped'],
    empty: ['请输入要搜索的书名或作者', 'Type a title or an author first'],
    noBridge: ['请在 Leafcast 程序中打开本页', 'Open this page inside Leafcast'],
    failed: ['出错：%s', 'Failed: %s'],
    openDownloads: ['打开下载目录', 'Open downloads'],
    clearList: ['清空列表', 'Clear list'],
    stopAll: ['全部停止', 'Stop all'],
    demo: ['演示搜索', 'Demo search'],
    rows: ['任务 %s 个', '%s tasks'],
    over: ['结束', 'ended'],
    stop: ['已停止', 'stopped'],
    ready: ['就绪', 'Ready']
  };

  function t(key, value) {
    var pair = texts[key];
    var text = pair ? pair[chinese ? 0 : 1] : key;
    return value === undefined ? text : text.replace('%s', String(value));
  }

  function hasBridge() {
    try {
      return !!window.external && typeof window.external.ver === 'function';
    } catch (e) {
      return false;
    }
  }

  // window.external.NAME(args...); an exception becomes {error}.
  function call(name) {
    var args = Array.prototype.slice.call(arguments, 1);
    if (!hasBridge()) return { error: t('noBridge') };
    try {
      return { value: window.external[name].apply(window.external, args) };
    } catch (e) {
      return { error: String(e && e.message ? e.message : e) };
    }
  }

  // Elements carrying data-text="key" (and data-title, data-placeholder)
  // get their words in the reader's language.
  function applyTexts() {
    document.documentElement.lang = chinese ? 'zh-CN' : 'en';
    Array.prototype.forEach.call(document.querySelectorAll('[data-text]'), function (el) {
      el.textContent = t(el.getAttribute('data-text'));
    });
    Array.prototype.forEach.call(document.querySelectorAll('[data-placeholder]'), function (el) {
      el.placeholder = t(el.getAttribute('data-placeholder'));
    });
    Array.prototype.forEach.call(document.querySelectorAll('[data-title]'), function (el) {
      el.title = t(el.getAttribute('data-title'));
    });
  }

  function getJson(url, done) {
    var request = new XMLHttpRequest();
    request.open('GET', url);
    request.onload = function () {
      try {
        done(JSON.parse(request.responseText));
      } catch (e) {
        done(null);
      }
    };
    request.onerror = function () { done(null); };
    request.send();
  }

  // One line of a list: the task id in its own column, then the text.
  function line(list, id, text, className, limit) {
    var item = document.createElement('li');
    if (className) item.className = className;
    var idCell = document.createElement('span');
    idCell.className = 'id';
    idCell.textContent = id === undefined || id === null ? '' : '#' + id;
    item.appendChild(idCell);
    item.appendChild(document.createTextNode(' ' + text));
    list.insertBefore(item, list.firstChild);
    while (list.children.length > (limit || 200)) list.removeChild(list.lastChild);
    return item;
  }

  return { t: t, hasBridge: hasBridge, call: call, applyTexts: applyTexts, getJson: getJson,
           line: line };
})();
