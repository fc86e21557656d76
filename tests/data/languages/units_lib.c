/* Defines the global and routine that units.c includes and uses. */
int Counter = 10;
string Shout(string s) { return UpperCase(s) + "!"; }
