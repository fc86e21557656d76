#include "units_lib.js"
lg(Shout("unit"));
Counter = Counter + 5;
lg(Counter);
