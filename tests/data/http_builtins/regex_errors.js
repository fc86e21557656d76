// One failure per run: `case` names it.
function throws(obj, text) { throw new Error('callback failed on ' + text); }
function piece(i, text) { if (i == 1) throw new Error('piece failed on ' + text); }
function one(obj) { print('never'); }
if (which == 'regmatch') print('[' + regmatch('abc', 'x(') + ']');
if (which == 'regreplace') print('[' + regreplace('abc', 'a)', 'b') + ']');
if (which == 'regpick') regpick('throws', 'abc', '(');
if (which == 'missing') regpick('nothere', 'abc', 'b');
if (which == 'missing split') splitpick('nothere', 'abc');
if (which == 'callback throws') regpick('throws', 'abc', 'b');
if (which == 'one parameter') regpick('one', 'abc', 'b');
if (which == 'split pattern') splitpick('piece', 'abc', '(reg)x(');
if (which == 'split throws') {
  try {
    splitpick('piece', 'a||b||c');
  } catch (e) {
    print('caught ' + e.message);
  }
}
if (which == 'member') {
  try {
    CreateReg('a(').Match('abc');
  } catch (e) {
    print('caught ' + e.message);
  }
}
print('went on');
