var a, b, s;

function Swap(pair) {
  var t = pair.x;
  pair.x = pair.y;
  pair.y = t;
}

function Greet(name, greeting = 'Hello') {
  return greeting + ', ' + name;
}

function Append(text, part) {
  return text + part;
}

function Fib(n) {
  if (n < 2) return n;
  return Fib(n - 1) + Fib(n - 2);
}

function Outer(n) {
  function Twice(k) { return k * 2; }
  return Twice(n) + 1;
}

var pair = {x: 1, y: 2};
Swap(pair);
a = pair.x; b = pair.y;
lg(a + ' ' + b);
lg(Greet('Ann'));
lg(Greet('Bob', 'Hi'));
s = 'ab';
s = Append(s, 'cd');
s = Append(s, 'ef');
lg(s);
lg(Fib(10));
lg(Outer(20));
