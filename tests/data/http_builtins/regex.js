// The regex functions and the TRegExp class.
print('regmatch ' + regmatch('abc', 'B') + '|' + regmatch('abc', '/B/m') + '|' +
      regmatch('abc', 'x') + '|' + regmatch('a1b2', '(\\d)b(\\d)', 2) + '|' +
      regmatch('a1b2', '(\\d)b(\\d)', '1') + '|' + regmatch('a1b2', '(\\d)b(\\d)', 0) + '|' +
      regmatch('u=x.htm', 'u=(?<url>.*)', 'url') + '|' + regmatch('a1b2', '(\\d)', 5) + '|');
print('regmatchs ' + regmatchs('abc', 'x||||b(c)||a', 1) + '|' + regmatchs('abc', 'x||y') + '|');
print('regreplace ' + regreplace('a1b22', '\\d+', '<$0>') + '|' + regreplace('ab', '(reg)(b)', '[\\1]') +
      '|' + regreplace('', 'a', 'b') + '|' + regreplace('abc', '', 'x'));
print('regreplaces ' + regreplaces('aAbc', 'a||b||c') + '|' + regreplaces('x1y22', '(reg)\\d+||#'));

var r = CreateReg('a(\\d)', 'a1 a2 a3');
print('match ' + r.Match('a1 a2 a3') + ' count ' + r.MatchCount + ' second ' + r.Matchs[1] +
      ' beyond [' + r.Matchs[7] + ']');
r.Match('a1 a2 a3');
print('found ' + r.FoundMatch + ' string ' + r.MatchString + ' group ' + r.SubMatchs[1] +
      ' default ' + r[1] + ' groups ' + r.SubMatchCount);
print('next ' + r.MatchNext + ' ' + r.MatchString + ' ' + r.MatchNext + ' ' + r.MatchString +
      ' ' + r.MatchNext + ' ' + r.FoundMatch);
r.Pattern = '(?<n>\\d)';
print('pattern ' + r.Pattern + ' ' + r.regex + ' ' + r.Match('x7') + ' named ' + r.SubMatchs['n'] +
      ' missing [' + r.SubMatchs['zz'] + ']');
print('replace ' + r.Replace('a1b2', '<$1>') + ' ' + r.Replace('ab', '#') + ' test ' +
      r.test('Q', 'q') + ' ' + r.test('x', 'y'));
var t = new TRegExp('(b+)', 'abbc');
print('constructed ' + t.Pattern + ' ' + t.Match('abbc') + ' ' + t.SubMatchs[1] + ' ' + t.MatchCount);
t.Free();
try {
  print(t.MatchCount);
} catch (e) {
  print('after free: ' + e.message);
}
print('default object ' + _RegExp.Match('hello', 'l+') + ' ' + _RegExp.MatchString);
_RegExp.MatchString = 'ignored';
print('still ' + _RegExp.MatchString);

var links = [];
function onlink(obj, text) { links.push(text + '=' + obj.SubMatchs[1]); }
function onlink3(obj, text, para) { links.push(para + ':' + text); }
regpick('onlink', '<a href=1>x</a><A HREF=2>y</a>', '<a href=(\\d)>');
regcallback('onlink3', 'a1a2', 'a\\d', 'P');
regpick('onlink', '', 'a');
regpick('', 'abc', 'a');
print('regpick ' + links.join(' '));
var pieces = [];
function onpiece(i, piece) { pieces.push(i + '=' + piece); }
function onpiece3(i, piece, para) { pieces.push(para + i + piece); }
splitpick('onpiece', 'a||b||c');
splitpick('onpiece', 'a||b||');
splitcallback('onpiece3', 'x12y3z', '(reg)\\d+', '#');
splitpick('onpiece', 'p,q', ',');
splitpick('onpiece', 'p1q2r', '/\\d/i');
print('splitpick ' + pieces.join(' '));
print('end');
