/*
 * Uses a routine and a global from the included unit, logging UNIT! and 15.
 */
#language C
#include "units_lib.c"
lg(Shout("unit"));
Counter = Counter + 5;
lg(Counter);
