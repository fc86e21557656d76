/*
 * Runs small fixed computations (a swap-counting sort, recursion, a sieve, integer and bit
 * arithmetic, Collatz steps, a fall-through switch, a wide product) and logs one labelled line
 * each. The global array is sorted in place before join and average read it, and only exchange
 * changes counter.
 */
#language C
int values[8] = {5, 3, 8, 1, 9, 2, 7, 4};
int counter = 0;

void exchange(int& a, int& b) {
  int t = a;
  a = b;
  b = t;
  counter++;
}

/* Bubble sort in which each swap bumps counter, so 5,3,8,1,9,2,7,4 ends with counter at 14, the
   number of out-of-order pairs. */
void sort(int n) {
  for (int i = 0; i < n - 1; i++)
    for (int j = 0; j < n - 1 - i; j++)
      if (values[j] > values[j + 1]) exchange(values[j], values[j + 1]);
}

int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

string join(int n) {
  string out = "";
  for (int i = 0; i < n; i++) {
    if (i > 0) out += ",";
    out += IntToStr(values[i]);
  }
  return out;
}

double average(int n) {
  int sum = 0;
  for (int i = 0; i < n; i++) sum += values[i];
  return (double)sum / n;
}

int main() {
  sort(8);
  lg(join(8) + " swaps " + IntToStr(counter));
  lg("fib " + IntToStr(fib(15)));
  int sieve[50] = {0};
  int primes = 0;
  for (int i = 2; i < 50; i++) {
    if (sieve[i]) continue;
    primes++;
    for (int k = i * i; k < 50; k += i) sieve[k] = 1;
  }
  lg("primes " + IntToStr(primes));
  lg("avg x100 " + IntToStr(average(8) * 100));
  /* Division truncates toward zero: -17 / 5 is -3 and -17 % 5 is -2. */
  int q = 17 / 5, r = 17 % 5, nq = -17 / 5, nr = -17 % 5;
  lg("div " + IntToStr(q) + " " + IntToStr(r) + " " + IntToStr(nq) + " " + IntToStr(nr));
  /* & binds tighter than ^, and ^ tighter than |: 6&3 is 2, 16^5 is 21, and 2|21 is 23. */
  int bits = (6 & 3) | (1 << 4) ^ 5;
  lg("bits " + IntToStr(bits) + " " + IntToStr(~5) + " " + IntToStr(256 >> 3));
  int steps = 0;
  int n = 27;
  while (n != 1) {
    n = n % 2 == 0 ? n / 2 : 3 * n + 1;
    steps++;
  }
  lg("collatz " + IntToStr(steps));
  int x = 10;
  int y = x++ + ++x;
  lg("incr " + IntToStr(x) + " " + IntToStr(y));
  int m = 0;
  do {
    m += 3;
  } while (m < 10);
  lg("do " + IntToStr(m));
  string s = "";
  for (int i = 0; i < 5; i++) {
    switch (i) {
      case 0:
      case 1: s += "a"; break;
      /* No break here, so case 2 falls into case 3 and the loop builds aabccd. */
      case 2: s += "b";
      case 3: s += "c"; break;
      default: s += "d";
    }
  }
  lg("switch " + s);
  int big = 2000000000;
  long long wide = (long long)big * 3;
  lg("wide " + IntToStr(wide));
  return 0;
}
