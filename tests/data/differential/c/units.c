/*
 * Calls routines from units_lib.h and checks that their int, long long, double, char and bool
 * results keep their types in later arithmetic. It also checks that reference parameters write
 * back; half and pick both count into calls.
 */
#language C
#include "units_lib.h"

int pick(int i) {
  calls++;
  return i;
}

int main() {
  /* Integer division truncates: half(7) is 3 and half(-7) is -3. */
  lg("half " + IntToStr(half(7)) + " " + IntToStr(half(7) / 2) + " " + IntToStr(half(-7)));
  int q = scaled(7, 3) / 4;
  lg("scaled " + IntToStr(q) + " " + IntToStr(scaled(1, 3) * 3 / 2));
  lg("area " + IntToStr(area(3000, 3000) / 7));
  double r = ratio(1, 4) * 8;
  lg("ratio " + IntToStr((int)r) + " " + IntToStr((int)(ratio(7, 2) * 2)));
  int mixed = half(9) / 2 + scaled(5, 4) % 3;
  lg("mixed " + IntToStr(mixed));
  double d = half(9) / 2;
  lg("int division into double " + IntToStr((int)(d * 10)));
  char g = grade(70);
  g++;
  /* grade(70) is 'P', bumped to 'Q', giving 16; grade(10) is 'F', giving 5. */
  lg("grade " + IntToStr(g - 'A') + " " + IntToStr(grade(10) - 'A'));
  int flag = even(4);
  lg("even " + IntToStr(flag + even(3) + even(8)));
  lg(tag("n", half(5) / 2));

  int a = 1, b = 2;
  swapInts(a, b);
  lg("swap " + IntToStr(a) + " " + IntToStr(b));
  int arr[4] = {10, 20, 30, 40};
  bump(arr[1], 5);
  int i = 1;
  bump(arr[i + 1], 7);
  calls = 0;
  bump(arr[pick(3)], 1);
  lg("bump " + IntToStr(arr[1]) + " " + IntToStr(arr[2]) + " " + IntToStr(arr[3]) + " calls " +
     IntToStr(calls));
  string s = "ab";
  appendTo(s, "cd");
  appendTo(s, tag("x", 1));
  lg("append " + s);
  int k = 0;
  int first = nextIndex(k);
  /* k becomes 1 and then 2, so second is 2 * 10 / 4 = 5. */
  int second = nextIndex(k) * 10 / 4;
  lg("next " + IntToStr(first) + " " + IntToStr(second) + " k " + IntToStr(k));
  int total = 0;
  for (int j = 1; j <= 5; j++) total += half(j * 3) / 2;
  lg("total " + IntToStr(total));
  return 0;
}
