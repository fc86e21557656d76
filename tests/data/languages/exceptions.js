var n;

function Check(v) {
  if (v < 0) throw new Error('negative: ' + v);
  lg('ok ' + v);
}

try {
  Check(1);
  Check(-2);
  lg('not reached');
} catch (e) {
  lg('caught ' + e.message);
}
try {
  try {
    Check(-3);
  } finally {
    lg('finally runs');
  }
} catch (e) {
  lg('outer ' + e.message);
}
try {
  if (!/^\d+$/.test('12x')) throw new Error('not a number');
  n = Number('12x');
} catch (e) {
  lg('bad number');
}
try {
  try {
    throw new Error('inner');
  } catch (e) {
    lg('rethrow ' + e.message);
    throw e;
  }
} catch (e) {
  lg('again ' + e.message);
}
lg('end');
