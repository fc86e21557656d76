#language Basic
#include "units_lib.bas"
lg Shout("unit")
Counter = Counter + 5
lg Counter
