// The JavaScript every translated script relies on: the standard routines of
// Pascal, Basic and the C dialect, and the helpers the translations call. All
// names begin with "$", which no script identifier can. The built-ins are
// captured first, so a script that declares its own Math or String cannot
// break the helpers; running it twice in one context is harmless.
(function (g) {
'use strict';
const M = Math, S = String, N = Number, A = Array, E = Error, O = Object;
const source = Function.prototype.toString;
function def(name, f) { O.defineProperty(g, name, {value: f, writable: true, configurable: true}); }
function str(v) { return v === undefined || v === null ? '' : typeof v === 'string' ? v : S(v); }
function bstr(v) { return typeof v === 'boolean' ? (v ? 'True' : 'False') : str(v); }
// An error raised by a helper here points at the script line that called it.
function caller() {
  for (const frame of S(new E().stack).split('\n')) {
    const m = /@(.*):(\d+):\d+$/.exec(frame);
    if (m && m[1] !== 'prelude') return m;
  }
  return null;
}
function mkexc(cls, msg) {
  const at = caller();
  const e = at ? new E(str(msg), at[1], N(at[2])) : new E(str(msg));
  e.ClassName = cls;
  e.Message = e.message;
  return e;
}
function num(v, what) {
  if (typeof v === 'number') return v;
  if (typeof v === 'boolean') return v ? 1 : 0;
  const t = str(v).trim(), n = N(t);
  if (t === '' || n !== n) throw mkexc('EConvertError', "'" + str(v) + "' is not a valid " + what + ' value');
  return n;
}
function ch(s, i) {
  s = str(s);
  if (!(i >= 1 && i <= s.length)) throw mkexc('ERangeError', 'Range check error');
  return s.charAt(i - 1);
}
function round(v) {
  v = N(v);
  const f = M.floor(v), d = v - f;
  return d > 0.5 ? f + 1 : d < 0.5 ? f : (f % 2 === 0 ? f : f + 1);
}
// Records and fixed arrays are values; a dynamic array is shared.
function fix(a, low) {
  O.defineProperty(a, '$fixed', {value: true});
  if (low) O.defineProperty(a, '$low', {value: low});
  return a;
}
function copy(v) {
  if (A.isArray(v)) return v.$fixed ? fix(v.map(copy), v.$low) : v;
  if (v !== null && typeof v === 'object' && O.getPrototypeOf(v) === O.prototype) {
    const c = {};
    for (const k of O.keys(v)) c[k] = copy(v[k]);
    return c;
  }
  return v;
}
function arr(low, high, f) {
  const a = [];
  for (let i = 0; i <= high; i++) a.push(i < low ? undefined : f());
  return fix(a, low);
}
// Pascal sets: sorted distinct ordinal values (numbers or characters).
const maxSet = 65536;
function mkset(vals) {
  vals.sort((x, y) => (x < y ? -1 : x > y ? 1 : 0));
  const out = [];
  for (const v of vals) if (!out.length || out[out.length - 1] !== v) out.push(v);
  return {$s: out};
}
function members(s) { return s && s.$s ? s.$s : []; }
function big(v) { return BigInt(M.trunc(N(v))); }
function small(v) { return (v | 0) === v; }
function bits(a, b, op) { return N(BigInt.asIntN(64, op(big(a), big(b)))); }
function strToInt(s) {
  const t = str(s);
  const m = /^\s*([+-]?)(?:(\d+)|\$([0-9a-f]+)|0x([0-9a-f]+))$/i.exec(t);
  if (!m) throw mkexc('EConvertError', "'" + t + "' is not a valid integer value");
  const v = m[2] !== undefined ? parseInt(m[2], 10) : parseInt(m[3] || m[4], 16);
  return m[1] === '-' ? -v : v;
}
// A number as VB writes it: 15 significant digits, exponent form outside
// 1E-4 .. 1E15.
function vbnum(v) {
  if (typeof v !== 'number' || !isFinite(v) || v === 0) return str(v);
  const p = N(v.toPrecision(15)), a = M.abs(p);
  if (a >= 1e15 || a < 1e-4) {
    const parts = p.toExponential().split('e');
    const ex = parts[1].replace(/^[+-]/, '');
    return parts[0].toUpperCase() + 'E' + (parts[1][0] === '-' ? '-' : '+') + (ex.length < 2 ? '0' : '') + ex;
  }
  return S(p);
}
function vbstr(v) { return typeof v === 'number' ? vbnum(v) : bstr(v); }
function trimBy(re) { return (s) => str(s).replace(re, ''); }

def('$raise', mkexc);
def('$exc', function (e) {
  if (e !== null && typeof e === 'object') {
    if (e.Message === undefined) e.Message = 'message' in e ? str(e.message) : str(e);
    if (e.ClassName === undefined) e.ClassName = 'Exception';
    return e;
  }
  return mkexc('Exception', e);
});
// A C throw of a plain value keeps the value and the type it is caught by.
def('$cexc', function (v, type) {
  if (v !== null && typeof v === 'object') return g.$exc(v);
  const e = mkexc('Exception', v);
  e.$value = v;
  e.$ctype = type || (typeof v === 'number' ? (N.isInteger(v) ? 'int' : 'double') : typeof v === 'string' ? 'string' : typeof v === 'boolean' ? 'bool' : '');
  return e;
});
def('$cint', function (v) { return typeof v === 'boolean' ? (v ? 1 : 0) : typeof v === 'number' ? M.trunc(v) : v; });
def('$isexc', function (e, cls) {
  cls = cls.toLowerCase();
  if (cls === 'exception') return true;
  const c = e && e.ClassName;
  return typeof c === 'string' && c.toLowerCase() === cls;
});
def('$vo', function (r, f) { f(); return r; });
def('$ch', ch);
def('$idx', function (a, i) { return typeof a === 'string' ? ch(a, i) : a[i]; });
def('$pset', function (a, i, v) {
  if (typeof a === 'string') {
    if (!(i >= 1 && i <= a.length)) throw mkexc('ERangeError', 'Range check error');
    return a.substring(0, i - 1) + str(v) + a.substring(i);
  }
  a[i] = v;
  return a;
});
def('$div', function (a, b) {
  a = N(a); b = N(b);
  if (b === 0) throw mkexc('EDivByZero', 'Division by zero');
  return M.trunc(a / b);
});
def('$mod', function (a, b) {
  a = N(a); b = N(b);
  if (b === 0) throw mkexc('EDivByZero', 'Division by zero');
  return a % b;
});
def('$and', function (a, f) { return typeof a === 'boolean' ? a && f() : g.$iand(a, f()); });
def('$or', function (a, f) { return typeof a === 'boolean' ? a || f() : g.$ior(a, f()); });
def('$xor', function (a, b) { return typeof a === 'boolean' ? a !== b : g.$ixor(a, b); });
def('$not', function (a) { return typeof a === 'boolean' ? !a : g.$inot(a); });
def('$band', function (a, b) { return typeof a === 'boolean' && typeof b === 'boolean' ? a && b : a & b; });
def('$bor', function (a, b) { return typeof a === 'boolean' && typeof b === 'boolean' ? a || b : a | b; });
def('$set', function (e, r) {
  const vals = e.slice();
  for (const [lo, hi] of r) {
    const text = typeof lo === 'string';
    const a = text ? lo.charCodeAt(0) : N(lo), b = text ? str(hi).charCodeAt(0) : N(hi);
    if (b - a >= maxSet) throw mkexc('ERangeError', 'Range check error');
    for (let i = a; i <= b; i++) vals.push(text ? S.fromCharCode(i) : i);
  }
  return mkset(vals);
});
def('$in', function (x, s) {
  if (A.isArray(s)) return s.indexOf(x) >= 0;
  return members(s).indexOf(x) >= 0;
});
def('$sadd', function (a, b) { return mkset(members(a).concat(members(b))); });
def('$smul', function (a, b) { const m = members(b); return mkset(members(a).filter((v) => m.indexOf(v) >= 0)); });
def('$ssub', function (a, b) { const m = members(b); return mkset(members(a).filter((v) => m.indexOf(v) < 0)); });
def('$sle', function (a, b) { const m = members(b); return members(a).every((v) => m.indexOf(v) >= 0); });
def('$seq', function (a, b) {
  const x = members(a), y = members(b);
  return x.length === y.length && x.every((v, i) => v === y[i]);
});
def('$iand', function (a, b) { return small(a) && small(b) ? a & b : bits(a, b, (x, y) => x & y); });
def('$ior', function (a, b) { return small(a) && small(b) ? a | b : bits(a, b, (x, y) => x | y); });
def('$ixor', function (a, b) { return small(a) && small(b) ? a ^ b : bits(a, b, (x, y) => x ^ y); });
def('$inot', function (a) { return small(a) ? ~a : N(BigInt.asIntN(64, ~big(a))); });
def('$shl', function (a, b) { return N(BigInt.asIntN(64, big(a) << (big(b) & 63n))); });
def('$shr', function (a, b, wide) {
  if (!wide && small(a)) return a >>> (N(b) & 31);
  return N(BigInt.asUintN(64, big(a)) >> (big(b) & 63n));
});
const refParams = new WeakMap();
def('$ucall', function (f, name, boxes) {
  if (typeof f !== 'function') throw new TypeError(name + ' is not a function');
  let refs = refParams.get(f);
  if (!refs) {
    const head = /^[^(]*\(([^)]*)\)/.exec(source.call(f));
    refs = head ? head[1].split(',').map((p) => /\$ref\s*(=|$)/.test(p.trim())) : [];
    refParams.set(f, refs);
  }
  return f.apply(undefined, boxes.map((b, i) => (refs[i] ? b : b.v)));
});
def('$box', function (o, k) { return {get v() { return o[k]; }, set v(x) { o[k] = x; }}; });
def('$fix', fix);
// An open-array parameter counts from 0 whatever the bounds of the argument;
// a value one is a copy.
def('$open', function (a, byValue) {
  if (!A.isArray(a)) return a;
  const low = a.$low || 0;
  if (!byValue && !low) return a;
  return a.slice(low).map(copy);
});
def('$openref', function (a) {
  const low = A.isArray(a) ? a.$low || 0 : 0;
  if (!low) return a;
  const index = (k) => typeof k === 'string' && /^[0-9]+$/.test(k);
  return new Proxy(a, {
    get(t, k) {
      if (k === 'length') return t.length - low;
      if (k === '$low') return 0;
      return index(k) ? t[N(k) + low] : t[k];
    },
    set(t, k, v) { if (index(k)) t[N(k) + low] = v; else t[k] = v; return true; }
  });
});
def('$Succ', function (v) { return typeof v === 'string' ? S.fromCharCode(v.charCodeAt(0) + 1) : typeof v === 'boolean' ? true : N(v) + 1; });
def('$Pred', function (v) { return typeof v === 'string' ? S.fromCharCode(v.charCodeAt(0) - 1) : typeof v === 'boolean' ? false : N(v) - 1; });
def('$Format', function (fmt, args) {
  fmt = str(fmt);
  args = A.isArray(args) ? args : [args];
  let next = 0;
  const bad = (directive) => mkexc('EConvertError', 'Format "' + directive + '" invalid or incompatible with argument');
  return fmt.replace(/%(?:(\d+):)?(-)?(\d+|\*)?(?:\.(\d+|\*))?([a-zA-Z%])/g, function (directive, index, left, width, prec, type) {
    if (type === '%') return '%';
    if (index !== undefined) next = N(index);
    if (width === '*') width = args[next++];
    if (prec === '*') prec = args[next++];
    if (next >= args.length) throw mkexc('EConvertError', 'Invalid argument index in format "' + fmt + '"');
    const v = args[next++];
    const p = prec === undefined ? undefined : N(prec);
    let out;
    switch (type.toLowerCase()) {
      case 'd': case 'u': {
        if (typeof v !== 'number' || !N.isInteger(v)) throw bad(directive);
        out = S(M.abs(v));
        if (p !== undefined && out.length < p) out = '0'.repeat(p - out.length) + out;
        if (v < 0) out = '-' + out;
        break;
      }
      case 'x': {
        if (typeof v !== 'number' || !N.isInteger(v)) throw bad(directive);
        out = BigInt.asUintN(64, BigInt(v)).toString(16).toUpperCase();
        if (p !== undefined && out.length < p) out = '0'.repeat(p - out.length) + out;
        break;
      }
      case 'f': case 'n': case 'm': {
        if (typeof v !== 'number') throw bad(directive);
        out = M.abs(v).toFixed(p === undefined ? 2 : p);
        if (type.toLowerCase() !== 'f') {
          const parts = out.split('.');
          parts[0] = parts[0].replace(/\B(?=(\d{3})+(?!\d))/g, ',');
          out = parts.join('.');
        }
        if (v < 0 && N(out.replace(/,/g, '')) !== 0) out = '-' + out;
        break;
      }
      case 'e': {
        if (typeof v !== 'number') throw bad(directive);
        const parts = v.toExponential((p === undefined ? 15 : M.max(1, p)) - 1).split('e');
        const ex = M.abs(N(parts[1]));
        out = parts[0] + 'E' + (parts[1][0] === '-' ? '-' : '+') + (ex < 100 ? ex < 10 ? '00' : '0' : '') + ex;
        break;
      }
      case 'g': {
        if (typeof v !== 'number') throw bad(directive);
        out = g.$FloatToStr(N(v.toPrecision(p === undefined ? 15 : M.max(1, p))));
        break;
      }
      case 's': {
        out = typeof v === 'boolean' ? (v ? 'True' : 'False') : str(v);
        if (p !== undefined) out = out.substring(0, p);
        break;
      }
      default:
        throw bad(directive);
    }
    width = width === undefined ? 0 : N(width);
    if (out.length < width) out = left ? out + ' '.repeat(width - out.length) : ' '.repeat(width - out.length) + out;
    return out;
  });
});
def('$Frac', function (v) { v = N(v); return v - M.trunc(v); });
def('$arr', arr);
def('$copy', copy);
def('$iter', function (v) {
  if (typeof v === 'string') return A.from(v);
  if (A.isArray(v)) return v.$low ? v.slice(v.$low) : v;
  if (v && v.$s) return v.$s.slice();
  return v === undefined || v === null ? [] : A.from(v);
});
def('$toint', function (v) {
  if (typeof v === 'string') return strToInt(v);
  return typeof v === 'boolean' ? (v ? 1 : 0) : M.trunc(N(v));
});
def('$tofloat', function (v) { return num(v, 'floating point'); });
def('$tostr', bstr);
def('$tobool', function (v) {
  if (typeof v === 'string') return v.toLowerCase() === 'true' || (v.trim() !== '' && N(v) !== 0 && N(v) === N(v));
  return !!v;
});
def('$cat', function (a, b) { return vbstr(a) + vbstr(b); });
def('$vbnum', function (v) { return typeof v === 'number' && (!N.isInteger(v) || M.abs(v) >= 1e15) ? vbnum(v) : v; });
def('$pow', M.pow);
def('$redim', function (old, preserve, f) {
  const bounds = A.prototype.slice.call(arguments, 3);
  function build(d, prev) {
    const a = [];
    for (let i = 0; i <= bounds[d]; i++) {
      const p = preserve && A.isArray(prev) && i < prev.length ? prev[i] : undefined;
      a.push(d + 1 < bounds.length ? build(d + 1, p) : (p !== undefined ? p : f()));
    }
    return a;
  }
  return build(0, old);
});

def('$Length', function (v) {
  if (v === undefined || v === null) return 0;
  if (A.isArray(v)) return v.length - (v.$low || 0);
  return str(v).length;
});
def('$Copy', function (v, i, n) {
  if (A.isArray(v)) return v.slice(i, n === undefined ? undefined : i + M.max(0, n));
  const s = str(v);
  i = M.max(1, M.trunc(N(i)));
  n = n === undefined ? s.length : M.max(0, M.trunc(N(n)));
  return s.substring(i - 1, i - 1 + n);
});
def('$Pos', function (sub, s, from) {
  sub = str(sub);
  if (sub === '') return 0;
  return str(s).indexOf(sub, from === undefined ? 0 : M.max(0, from - 1)) + 1;
});
def('$Delete', function (s, i, n) {
  s = str(s);
  if (i < 1 || i > s.length || n <= 0) return s;
  return s.substring(0, i - 1) + s.substring(i - 1 + n);
});
def('$Insert', function (sub, s, i) {
  s = str(s);
  i = M.min(M.max(1, i), s.length + 1);
  return s.substring(0, i - 1) + str(sub) + s.substring(i - 1);
});
def('$SetLength', function (v, dims, fill) {
  const n = M.max(0, M.trunc(N(dims[0])));
  if (typeof v === 'string' || ((v === undefined || v === null) && typeof fill === 'string')) {
    const s = str(v);
    return n <= s.length ? s.substring(0, n) : s + ' '.repeat(n - s.length);
  }
  const a = A.isArray(v) ? v.slice(0, n) : [];
  if (dims.length > 1) {
    for (let i = 0; i < n; i++) a[i] = g.$SetLength(a[i], dims.slice(1), fill);
    return a;
  }
  while (a.length < n) a.push(typeof fill === 'function' ? fill() : undefined);
  return a;
});
def('$IntToStr', function (v) { return typeof v === 'number' ? S(M.trunc(v)) : str(v); });
def('$StrToInt', strToInt);
def('$StrToIntDef', function (s, d) { try { return strToInt(s); } catch (e) { return d; } });
def('$FloatToStr', function (v) {
  v = N(v);
  if (v !== v) return 'NAN';
  if (!isFinite(v)) return v > 0 ? 'INF' : '-INF';
  if (v === 0) return '0';
  const p = N(v.toPrecision(15)), a = M.abs(p);
  if (a >= 1e15 || a < 1e-4) {
    const parts = p.toExponential().split('e');
    return parts[0] + 'E' + (parts[1][0] === '+' ? parts[1].substring(1) : parts[1]);
  }
  return S(p);
});
def('$StrToFloat', function (s) { return num(s, 'floating point'); });
def('$UpperCase', function (s) { return str(s).replace(/[a-z]+/g, (m) => m.toUpperCase()); });
def('$LowerCase', function (s) { return str(s).replace(/[A-Z]+/g, (m) => m.toLowerCase()); });
def('$Trim', trimBy(/^[\x00-\x20]+|[\x00-\x20]+$/g));
def('$TrimLeft', trimBy(/^[\x00-\x20]+/));
def('$TrimRight', trimBy(/[\x00-\x20]+$/));
def('$Ord', function (v) {
  if (typeof v === 'string') return v.length ? v.charCodeAt(0) : 0;
  return typeof v === 'boolean' ? (v ? 1 : 0) : N(v);
});
def('$Chr', function (n) { return S.fromCharCode(N(n)); });
def('$High', function (v) { return typeof v === 'string' ? v.length : v.length - 1; });
def('$Low', function (v) { return typeof v === 'string' ? 1 : (v.$low || 0); });
def('$Abs', function (v) { return M.abs(N(v)); });
def('$Round', round);
def('$Trunc', function (v) { return M.trunc(N(v)); });
def('$Odd', function (v) { return N(v) % 2 !== 0; });
def('$BoolToStr', function (b, words) { return words ? (b ? 'True' : 'False') : (b ? '-1' : '0'); });
def('$StringOfChar', function (c, n) { return str(c).charAt(0).repeat(M.max(0, n)); });
def('$QuotedStr', function (s) { return "'" + str(s).replace(/'/g, "''") + "'"; });
def('$Max', function (a, b) { return a > b ? a : b; });
def('$Min', function (a, b) { return a < b ? a : b; });

def('$Len', function (v) { return str(v).length; });
def('$Mid', function (s, start, n) {
  s = str(s);
  if (start < 1 || n < 0) throw mkexc('Exception', 'Invalid procedure call or argument');
  return n === undefined ? s.substring(start - 1) : s.substr(start - 1, n);
});
def('$Left', function (s, n) {
  if (n < 0) throw mkexc('Exception', 'Invalid procedure call or argument');
  return str(s).substring(0, n);
});
def('$Right', function (s, n) {
  s = str(s);
  if (n < 0) throw mkexc('Exception', 'Invalid procedure call or argument');
  return n >= s.length ? s : s.substring(s.length - n);
});
def('$InStr', function (a, b, c) {
  let start = 1, s1 = a, s2 = b;
  if (c !== undefined) { start = a; s1 = b; s2 = c; }
  s1 = str(s1); s2 = str(s2);
  if (start < 1) throw mkexc('Exception', 'Invalid procedure call or argument');
  if (start > s1.length) return 0;
  if (s2 === '') return start;
  return s1.indexOf(s2, start - 1) + 1;
});
def('$InStrRev', function (s1, s2, start) {
  s1 = str(s1); s2 = str(s2);
  const from = start === undefined || start < 0 ? s1.length : start - 1;
  return s1.lastIndexOf(s2, from) + 1;
});
def('$UCase', function (s) { return str(s).toUpperCase(); });
def('$LCase', function (s) { return str(s).toLowerCase(); });
def('$BTrim', trimBy(/^ +| +$/g));
def('$LTrim', trimBy(/^ +/));
def('$RTrim', trimBy(/ +$/));
def('$CStr', vbstr);
def('$CInt', function (v) {
  if (typeof v === 'boolean') return v ? -1 : 0;
  try { return round(num(v, 'integer')); } catch (e) { throw mkexc('EConvertError', 'Type mismatch'); }
});
def('$CDbl', function (v) {
  if (typeof v === 'boolean') return v ? -1 : 0;
  try { return num(v, 'floating point'); } catch (e) { throw mkexc('EConvertError', 'Type mismatch'); }
});
def('$CBool', function (v) {
  if (typeof v === 'string') {
    const t = v.trim().toLowerCase();
    if (t === 'true') return true;
    if (t === 'false') return false;
  }
  try { return num(v, 'boolean') !== 0; } catch (e) { throw mkexc('EConvertError', 'Type mismatch'); }
});
def('$Asc', function (s) {
  s = str(s);
  if (s === '') throw mkexc('Exception', 'Invalid procedure call or argument');
  return s.charCodeAt(0);
});
def('$UBound', function (a, dim) {
  for (let d = 1; d < (dim || 1); d++) a = a[0];
  return a.length - 1;
});
def('$LBound', function () { return 0; });
def('$Int', function (v) { return M.floor(N(v)); });
def('$IsNumeric', function (v) {
  if (typeof v === 'number') return true;
  const t = str(v).trim();
  return t !== '' && N(t) === N(t);
});
def('$IsArray', function (v) { return A.isArray(v); });
def('$Space', function (n) { return ' '.repeat(M.max(0, n)); });
def('$StrReverse', function (s) { return A.from(str(s)).reverse().join(''); });
def('$Array', function () { return A.prototype.slice.call(arguments); });
})(globalThis);
