/*
 * Tests reference parameters in Swap and Append, a defaulted parameter, recursion and a nested
 * call; Fib(10) is 55 and Outer(20) is 41.
 */
#language C
int a, b;
string s;

void Swap(int &x, int &y) {
  int t = x;
  x = y;
  y = t;
}

string Greet(string name, string greeting = "Hello") {
  return greeting + ", " + name;
}

void Append(string &text, string part) {
  text = text + part;
}

int Fib(int n) {
  if (n < 2) return n;
  return Fib(n - 1) + Fib(n - 2);
}

int Twice(int k) { return k * 2; }
int Outer(int n) { return Twice(n) + 1; }

a = 1; b = 2;
Swap(a, b);
lg(IntToStr(a) + " " + IntToStr(b));
lg(Greet("Ann"));
lg(Greet("Bob", "Hi"));
s = "ab";
Append(s, "cd");
Append(s, "ef");
lg(s);
lg(Fib(10));
lg(Outer(20));
