// One workload for three engines: string building, integer loops, calls of a
// script function and calls of a host function (the native millisecond clock:
// `gettickcount` under leafcast, `Date.now` elsewhere). Prints its checksum and
// the milliseconds the work took inside the engine.
var out = typeof print === 'function' ? print : console.log;
var tick = typeof gettickcount === 'function' ? gettickcount : Date.now;

function buildStrings() {
  var s = '';
  for (var i = 0; i < 300000; i++) {
    s += String.fromCharCode(97 + (i % 26));
    if (s.length > 10000) s = s.substring(5000);
  }
  var parts = [];
  for (i = 0; i < 200000; i++) parts.push('item' + i);
  var joined = parts.join(',');
  return s.length + joined.length + joined.split(',').length;
}

function integerLoops() {
  var acc = 0;
  for (var i = 0; i < 30000000; i++) acc = (acc + i * 7) % 1000003;
  return acc;
}

function add(a, b) {
  return (a + b) | 0;
}

function scriptCalls() {
  var t = 0;
  for (var i = 0; i < 10000000; i++) t = add(t, i) & 0xffff;
  return t;
}

function hostCalls() {
  var h = 0;
  for (var i = 0; i < 2000000; i++) h += tick() & 1;
  return h >= 0 ? 1 : 0;
}

var start = Date.now();
var result = [buildStrings(), integerLoops(), scriptCalls(), hostCalls()];
var ms = Date.now() - start;
out('result ' + result.join(' '));
out('ms ' + ms);
