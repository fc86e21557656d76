var Counter = 10;
function Shout(s) { return s.toUpperCase() + "!"; }
