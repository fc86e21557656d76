/*
 * Checks name shadowing, implicit double-to-int conversion and logic results as ints. It also
 * checks that an indexed compound assignment or a reference argument evaluates its index once, and
 * logs each outcome.
 */
#language C
int x = 1;
int total = 0;

int shadow(int x) {
  int r = x;
  {
    int x = 100;
    r = r + x;
  }
  for (int x = 0; x < 3; x++) r = r + x;
  /* This x is the parameter again: shadow(4) is 4 + 100 + 0 + 1 + 2 + 4 = 111. */
  return r + x;
}

void addTo(int& slot, int v) {
  slot = slot + v;
  total = total + 1;
  slot = slot + v;
}

int pick(int k) {
  total = total + 10;
  return k;
}

int half(int v) { return v / 2; }

int main() {
  int i = 5;
  {
    int i = 7;
    lg("inner " + IntToStr(i));
  }
  lg("outer " + IntToStr(i));
  for (int x = 0; x < 2; x++) {
    int y = x * 10;
    lg("loop " + IntToStr(y));
  }
  lg("global x " + IntToStr(x));
  lg("shadow " + IntToStr(shadow(4)));
  int h[5] = {0};
  h[4] = 9;
  int s = 0;
  for (int k = 0; k < 5; k++) s = s + h[k];
  lg("sum " + IntToStr(s));
  int g[4] = {1, 2};
  lg("g " + IntToStr(g[0] + g[1] + g[2] + g[3]));
  int a = 7.5;
  lg("a " + IntToStr(a));
  a = 9.99;
  lg("a " + IntToStr(a));
  /* 9 + 2.7 is 11.7, stored as 11. */
  a += 2.7;
  lg("a " + IntToStr(a));
  a = 10;
  a /= 4;
  lg("a " + IntToStr(a));
  double d = 7 / 2;
  lg("d " + IntToStr(d * 10));
  lg("half " + IntToStr(half(9.8)));
  int flag = 10 > 3;
  switch (flag) {
    case 1: lg("flag one"); break;
    default: lg("flag other");
  }
  int both = 3 && 4;
  int either = 0 || 7;
  lg("logic " + IntToStr(both) + " " + IntToStr(either));
  int m = (a > 1 ? 9 : 4) / 2;
  lg("ternary " + IntToStr(m));
  int arr[4] = {0, 0, 0, 0};
  total = 0;
  /* pick runs once, so total ends at 10 and arr[2] at 5; the next two lines make arr[1] 0 * 3,
     arr[2] 6 and j 3. */
  arr[pick(2)] += 5;
  int j = 1;
  arr[j++] *= 3;
  arr[j++] += 1;
  lg("arr " + IntToStr(arr[1]) + " " + IntToStr(arr[2]) + " j " + IntToStr(j) + " total " + IntToStr(total));
  j = 0;
  total = 0;
  addTo(arr[j], 1);
  lg("ref " + IntToStr(arr[0]) + " " + IntToStr(arr[1]) + " " + IntToStr(total));
  return 0;
}
