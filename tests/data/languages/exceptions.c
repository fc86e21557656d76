/*
 * Throws strings and reads them back through e.Message. It checks a typeless catch, finally
 * running before an outer catch, a bare catch on a failed StrToInt, and a rethrow reaching the
 * outer handler.
 */
#language C
int n;

void Check(int v) {
  if (v < 0) throw "negative: " + IntToStr(v);
  lg("ok " + IntToStr(v));
}

try {
  Check(1);
  Check(-2);
  lg("not reached");
} catch (e) {
  lg("caught " + e.Message);
}
try {
  try {
    Check(-3);
  } finally {
    lg("finally runs");
  }
} catch (Exception e) {
  lg("outer " + e.Message);
}
try {
  n = StrToInt("12x");
} catch {
  lg("bad number");
}
try {
  try {
    throw "inner";
  } catch (e) {
    lg("rethrow " + e.Message);
    throw;
  }
} catch (e) {
  lg("again " + e.Message);
}
lg("end");
