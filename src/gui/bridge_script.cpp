/*
 * Builds the bridge script by filling the template's placeholders with the view's token, the
 * allowed origins and the bridge scheme. Run in a page, the script sends each `window.external`
 * call as a blocking GET that carries the token and the arguments as JSON. It then calls each
 * window function named in the reply's calls list, ignoring any that throw, and finally returns
 * the reply's result or throws its error. Non-integer numbers and other objects are sent as
 * strings, and undefined is sent as null.
 */
#include "gui/bridge_script.h"

#include <vector>

#include "gui/page_value_json.h"

namespace leafcast {
namespace {

// %1: the token as a JSON string, %2: the trusted origins as a JSON array,
// %3: the scheme. The script keeps its own references to what it uses, so a
// page that replaces XMLHttpRequest or JSON later cannot see the token.
constexpr char kScript[] = R"JS((function () {
  'use strict';
  var origins = %2;
  if (origins.indexOf(location.origin) < 0) return;
  var token = %1, base = '%3://';
  var Xhr = XMLHttpRequest, open = Xhr.prototype.open, send = Xhr.prototype.send;
  var parse = JSON.parse, stringify = JSON.stringify, encode = encodeURIComponent;
  var apply = Reflect.apply, isInteger = Number.isSafeInteger, defineProperty = Object.defineProperty;

  function request(path) {
    var xhr = new Xhr();
    apply(open, xhr, ['GET', base + path + (path.indexOf('?') < 0 ? '?' : '&') + 't=' + token, false]);
    try {
      apply(send, xhr, []);
    } catch (e) {
      return null;
    }
    return xhr.status === 200 ? xhr.responseText : null;
  }

  function argument(v) {
    if (v === undefined || v === null) return null;
    if (typeof v === 'string' || typeof v === 'boolean') return v;
    if (typeof v === 'number' && isInteger(v)) return v;
    return String(v);
  }

  function call(name, args) {
    var list = [];
    for (var i = 0; i < args.length; i++) list.push(argument(args[i]));
    var text = request('call/?n=' + encode(name) + '&a=' + encode(stringify(list)));
    if (text === null) throw new Error('window.external.' + name + ': the program refused the call');
    var reply = parse(text);
    var calls = reply.calls || [];
    for (var j = 0; j < calls.length; j++) {
      try {
        var f = window[calls[j][0]];
        if (typeof f === 'function') apply(f, window, calls[j].slice(1));
      } catch (e) {
      }
    }
    if (!reply.ok) throw new Error(reply.error);
    return reply.result;
  }

  // Names the engine probes on any object (promises, JSON, string
  // conversion) must not look like methods of the program.
  var notMethods = ['then', 'toJSON', 'toString', 'valueOf', 'constructor', 'inspect'];
  var external = new Proxy(Object.create(null), {
    get: function (target, name) {
      if (typeof name !== 'string' || notMethods.indexOf(name) >= 0) return undefined;
      return function () { return call(name, arguments); };
    },
    has: function (target, name) { return typeof name === 'string'; },
    set: function () { return false; },
    defineProperty: function () { return false; },
  });
  defineProperty(window, 'external', {value: external, enumerable: true});

  if (window === window.top) {
    window.resizeBy = function (cx, cy) {
      request('resize/?w=' + encode(String(cx | 0)) + '&h=' + encode(String(cy | 0)));
    };
  }
})();
)JS";

}  // namespace

// QString::arg with several arguments fills %1, %2 and %3 in a single pass, so text in the token
// or origins that looks like a placeholder is not replaced again.
QString BridgeScript(const QString& token, const QStringList& origins) {
  std::vector<PageValue> origin_values;
  // Origins are passed through JsonArray as strings, so the script gets them quoted and escaped.
  for (const QString& origin : origins) origin_values.emplace_back(origin.toStdU16String());
  // The token goes in as a JSON string literal, so quotes inside it cannot end the script's
  // string.
  return QString::fromLatin1(kScript).arg(
      QString::fromStdString(JsonString(token.toStdU16String())),
      QString::fromStdString(JsonArray(origin_values)), QString::fromLatin1(kBridgeScheme));
}

}  // namespace leafcast
