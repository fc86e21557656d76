/*
 * Throws an int, a string or a double from check and catches each by type in attempt. It then
 * tests a catch inside a loop, recursion, Euclid's gcd and char arithmetic, logging one line per
 * result.
 */
#language C
int depth = 0;

int check(int v) {
  if (v < 0) throw 42;
  if (v == 0) throw string("zero");
  if (v > 100) throw 2.5;
  return v * 2;
}

string attempt(int v) {
  try {
    return "ok " + IntToStr(check(v));
  } catch (int e) {
    return "int " + IntToStr(e + 1);
  } catch (string e) {
    return "string " + e;
  } catch (double e) {
    return "double " + IntToStr(e * 10);
  }
  return "none";
}

int fact(int n) {
  if (n <= 1) return 1;
  return n * fact(n - 1);
}

int gcd(int a, int b) {
  while (b != 0) {
    int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

int main() {
  lg(attempt(5));
  lg(attempt(-1));
  lg(attempt(0));
  lg(attempt(500));
  int caught = 0;
  /* Only i == 1 throws, so caught is 10 + 100 + 10 = 120. */
  for (int i = 0; i < 3; i++) {
    try {
      if (i == 1) throw i;
      caught += 10;
    } catch (int e) {
      caught += e * 100;
    }
  }
  lg("caught " + IntToStr(caught));
  lg("fact " + IntToStr(fact(10)));
  lg("gcd " + IntToStr(gcd(84, 36)));
  char c = 'a' + 2;
  string text = "";
  text += c;
  lg("char " + text);
  int code = 'z' - 'a';
  lg("code " + IntToStr(code));
  int upper = 0;
  string word = "MixedCase";
  /* Copy is 1-based here; in MixedCase only M and C count, giving 2. */
  for (int i = 1; i <= Length(word); i++) {
    string one = Copy(word, i, 1);
    if (one >= "A" && one <= "Z") upper++;
  }
  lg("upper " + IntToStr(upper));
  string alphabet = "";
  for (char ch = 'a'; ch <= 'f'; ch++) alphabet += ch;
  char last = 'k';
  last--;
  --last;
  lg("chars " + alphabet + " " + last);
  return 0;
}
