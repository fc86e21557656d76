// Routines that units.c takes from an included unit: their results keep
// their types and their reference parameters stay references.
int calls = 0;

int half(int n) {
  calls++;
  return n / 2;
}

int scaled(int a, int b) { return a * 10 / b; }

long long area(int w, int h) { return (long long)w * h; }

double ratio(int a, int b) { return (double)a / b; }

char grade(int score) { return score >= 50 ? 'P' : 'F'; }

bool even(int n) { return n % 2 == 0; }

string tag(const string& s, int n) { return s + "#" + IntToStr(n); }

void bump(int& slot, int by) { slot = slot + by; }

void swapInts(int& a, int& b) {
  int t = a;
  a = b;
  b = t;
}

void appendTo(string& s, const string& more) { s = s + more; }

int nextIndex(int& i) {
  i++;
  return i;
}
