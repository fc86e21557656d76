// Evaluated once per script global: receives the natives behind host objects
// and returns [wrap, indexer, declarationsOnly, declaredNames, refParams].
(function (hget, hset, hhas, hidx, hname) {
  'use strict';
  const parse = Reflect.parse, sourceOf = Function.prototype.toString;
  const defineProperty = Object.defineProperty, hasOwn = Object.prototype.hasOwnProperty;
  const objectHandler = {
    get(t, k) {
      if (typeof k === 'symbol') return undefined;
      const v = hget(t, k);
      if (v === undefined && (k === 'toString' || k === 'valueOf')) {
        return () => '[object ' + hname(t) + ']';
      }
      return v;
    },
    set(t, k, v) {
      if (typeof k === 'symbol') return false;
      hset(t, k, v);
      return true;
    },
    has(t, k) { return typeof k !== 'symbol' && hhas(t, k); },
    ownKeys() { return []; },
    getOwnPropertyDescriptor() { return undefined; },
    defineProperty() { return false; },
    deleteProperty() { return false; },
  };
  function wrap(ref) { return new Proxy(ref, objectHandler); }
  function indexer(ref, name) {
    return new Proxy(function () {}, {
      get(_, k) { return typeof k === 'symbol' ? undefined : hidx(ref, name, k); },
      set(_, k, v) {
        if (typeof k === 'symbol') return false;
        hidx(ref, name, k, v);
        return true;
      },
      apply(_, self, args) { return hidx(ref, name, args[0]); },
    });
  }
  function patternNames(p, out) {
    if (!p) return;
    switch (p.type) {
      case 'Identifier': out.push(p.name); break;
      case 'ArrayPattern': p.elements.forEach((e) => patternNames(e, out)); break;
      case 'ObjectPattern':
        p.properties.forEach((q) => patternNames(q.type === 'Property' ? q.value : q, out));
        break;
      case 'AssignmentExpression': patternNames(p.left, out); break;
      case 'SpreadExpression': case 'RestElement': patternNames(p.expression || p.argument, out); break;
    }
  }
  function lineStarts(src) {
    const starts = [0];
    for (let i = 0; i < src.length; i++) if (src.charCodeAt(i) === 10) starts.push(i + 1);
    return starts;
  }
  const blank = (s) => s.replace(/[^\n]/g, ' ');
  const isCode = (n) => n && /^(FunctionExpression|ArrowFunctionExpression|ClassExpression)$/.test(n.type);
  function declarationsOnly(src) {
    const body = Reflect.parse(src, { loc: true }).body;
    const starts = lineStarts(src);
    const at = (p) => starts[p.line - 1] + p.column;
    const names = [];
    let out = '';
    let pos = 0;
    for (const st of body) {
      let a = at(st.loc.start);
      const b = at(st.loc.end);
      if (st.type === 'FunctionDeclaration') {
        // The parser places a function declaration at its name: take in the
        // keyword (and "async") before it.
        const head = src.slice(pos, a);
        const m = /(async\s+)?function\s*\*?\s*$/.exec(head);
        if (m) a = pos + m.index;
      }
      out += blank(src.slice(pos, a));
      const text = src.slice(a, b);
      if (st.type === 'FunctionDeclaration' || st.type === 'ClassStatement' ||
          st.type === 'ClassDeclaration') {
        out += text;
      } else if (st.type === 'VariableDeclaration') {
        const parts = [];
        for (const d of st.declarations) {
          if (d.id.type === 'Identifier' && isCode(d.init)) {
            parts.push(src.slice(at(d.loc.start), at(d.loc.end)));
            continue;
          }
          const ns = [];
          patternNames(d.id, ns);
          for (const n of ns) {
            names.push(n);
            parts.push(n + ' = __gu(' + JSON.stringify(n) + ')');
          }
        }
        out += parts.length ? st.kind + ' ' + parts.join(', ') + ';' : '';
        out += text.replace(/[^\n]/g, '');
      } else {
        out += blank(text);
      }
      pos = b;
    }
    out += blank(src.slice(pos));
    return [out, names];
  }
  function declaredNames(src) {
    const names = [];
    for (const st of Reflect.parse(src).body) {
      if (st.id && st.id.type === 'Identifier') names.push(st.id.name);
      if (st.type === 'VariableDeclaration') st.declarations.forEach((d) => patternNames(d.id, names));
    }
    return names;
  }
  // The positions of the parameters a front-end emitted as taken by reference
  // (named with the suffix "$ref"), kept on the function once known.
  function refParams(fn) {
    if (hasOwn.call(fn, '$refs')) return fn.$refs;
    const refs = [];
    const src = sourceOf.call(fn);
    if (src.indexOf('$ref') >= 0) {
      try {
        const f = parse('(' + src + ')').body[0].expression;
        f.params.forEach((p, i) => {
          const id = p.type === 'AssignmentExpression' ? p.left : p;
          if (id.type === 'Identifier' && /\$ref$/.test(id.name)) refs.push(i);
        });
      } catch (e) {
        // Not source we can read back (a bound or native function): no boxes.
      }
    }
    try {
      defineProperty(fn, '$refs', { value: refs });
    } catch (e) {
      // A frozen function is read again next time.
    }
    return refs;
  }
  return [wrap, indexer, declarationsOnly, declaredNames, refParams];
})
