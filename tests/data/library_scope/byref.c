#language C
// A reference parameter called through funcall changes the caller's variable.
variant x, y;
string s;

void bump(int &n, int amount) {
  n = n + amount;
  amount = 0;
}

string wrap(string &s, string tail) {
  s = "[" + s + "]";
  return s + tail;
}

x = 40;
y = 2;
funcall("bump", x, y);
lg(IntToStr(x) + " " + IntToStr(y));
s = "a";
lg(funcall("WRAP", s, "!") + " " + s);
lg(funcall("wrap"));
