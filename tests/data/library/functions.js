// Every library function once or more; `home` is the program folder.
function yn(b) { return b ? 'yes' : 'no'; }
function pair(x, y) { return x + '|' + y; }
function grow(list, item) { list[0] = list[0] + item; return list.length; }
function broken() { throw new Error('inside'); }

var parts, list, nums, i, ok, wide, t0, t8, tasks, fields, cpu, guid, stamp;

parts = split('a||b||c');
lg('split ' + parts[1] + ' ' + split('x,y', ',')[1] + ' ' + split('').length);
lg('implode ' + implode('-', parts) + ' [' + implode('-', []) + '] ' + implode('||', split('p||q')));
lg('replace ' + replace('aAa', 'a', 'x') + ' ' + replace('aAa', 'a', 'x', false) + ' ' +
   replace('aAa', 'a', 'x', true, false) + ' [' + replace('', 'a', 'x') + '] ' + replace('abc', '', 'x'));
lg('urlencode ' + urlencode(' ') + ' ' + urlencode('中') + ' ' + urlencode('中', true) + ' ' +
   urlencode(utf8encode('中')) + ' ' + urlencode(ansistring('中')) + ' ' + urlencode('a b', true));
lg('urldecode ' + urldecode('a%20b+c'));
lg('base64encode ' + base64encode('abc') + ' ' + base64encode('a') + ' ' + base64encode(ansistring('中')) +
   ' ' + base64encode(gzencode('abc')));
lg('base64decode ' + base64decode('YWJj') + ' ' + base64decode('YQ==YWJj') + ' [' + base64decode('YWJ') + ']');
lg('Encrypt ' + Encrypt('abc') + ' ' + encrypt('abc', '958') + ' [' + Encrypt('') + ']');
lg('Decrypt ' + Decrypt('WFdb') + ' ' + Decrypt(Encrypt('Hello, world', 'key'), 'key'));
lg('escape ' + escape('A中') + ' ' + escape('a b') + ' ' + escape('@*_+-./'));
lg('unescape ' + unescape('A%u4E2D%41') + ' ' + unescape(escape('@*_+-./')));
lg('gz ' + gzdecode(gzencode('中文')) + ' ' + gzdecode(base64decode('H4sIAAAAAAAAAEtMSgYAwkEkNQMAAAA=')));
lg('gzfile ' + yn(gzsavefile('gz/t.gz', '中文')) + ' ' + gzreadfile('gz/t.gz') + ' [' + gzreadfile('gz/none.gz') + ']');
lg('sqlquto ' + sqlquto("O'Neil") + ' ' + sqlquto(''));
lg('bytelength ' + bytelength('中a') + ' ' + bytelength('abc') + ' ' + bytelength(''));
lg('high ' + high(parts) + ' ' + high([]) + ' low ' + low(parts));

ok = rand(1) == 0 && rand(0) == 0;
wide = false;
for (i = 0; i < 200; i++) {
  var r1 = rand(10), r2 = rand(5, 10), r3 = rand(3, 2), r4 = rand(0, 2);
  ok = ok && r1 >= 0 && r1 <= 9 && r2 >= 5 && r2 <= 14 && (r3 == 3 || r3 == 4) && (r4 == 0 || r4 == 1);
  wide = wide || r1 >= 5;
}
lg('rand ' + yn(ok) + ' ' + yn(wide));

lg('none ' + free(parts) + ' ' + selfile('', '') + ' ' + seldir(''));
lg('md5 ' + md5('abc') + ' ' + md5('abc', 8) + ' ' + md5('中文') + ' ' + yn(md5('中文') == md5('汉字')));
savefile('h/abc.txt', 'abc');
lg('md5file ' + md5file('h/abc.txt') + ' ' + md5file('h/abc.txt', 4) + ' [' + md5file('h/none.txt') + ']');

lg('names ' + yn(isset('split')) + ' ' + yn(funexists('split')) + ' ' + yn(isset('pair')) + ' ' +
   yn(funexists('PAIR')) + ' ' + yn(isset('nothing')) + ' ' + yn(funexists('nothing')));
list = ['a'];
lg('funcall ' + funcall('pair', 'a', 'b') + ' ' + funcall('pair', 'a') + ' ' + funcall('nothing', 1) + ' ' +
   funcall('broken') + ' ' + funcall('grow', list, 'z') + ' ' + list[0]);

try {
  createobject('Scripting.Dictionary');
} catch (e) {
  lg('createobject ' + e.message);
}
lg('utf8 ' + utf8decode(utf8encode('中文')) + ' ' + utf8encode('中文') + ' ' + bytelength(utf8encode('中')));
lg('ansistring ' + ansistring('中文'));
lg('getmidstr ' + getmidstr('<b>x</b>', '<b>', '</b>') + ' [' + getmidstr('</b><b>x', '<b>', '</b>') + '] [' +
   getmidstr('<b>xyz', '<b>', '</b>') + '] ' + getmidstr('<b>xyz', '<b>', '</b>', true));
lg('cutstr ' + cutstr('abcdef', 3) + ' ' + cutstr('abcdef', 3, '...') + ' ' + cutstr('abc', 3, '...') + ' ' +
   cutstr('[a]', '[', ']') + ' ' + cutstr('a3b5', '3', '5'));
lg('match ' + match('<a href=x.htm>Ch 1</a>', 'href=(*)>(*)</a>') + ' ' +
   match('k1=red;k2=blue;', 'k1=(*);[*]k2=(*);', ',') + ' ' + match('xAyBz', 'a(*)b[*]') + ' [' +
   match('abc', 'a[*]c') + '] ' + match('a1b', 'a{}b', '||', '[*]', '{}'));
lg('chinese ' + gb2big('国门') + ' ' + big2gb('國門') + ' ' + full2half('ＡＢＣ４５６') + ' [' + gb2big() + big2gb() +
   full2half() + ']');
lg('abspath ' + abspath('http://h/a/b.html', '../c.html') + ' ' + abspath('http://h/a/b.html', '?p=2'));

lg('saveini ' + saveini('cfg/t.ini', 'main', 'key', 'value'));
lg('readini ' + readini('cfg/t.ini', 'main', 'key') + ' ' + readini('cfg/t.ini', 'main', 'none', 'dflt') + ' [' +
   readini('cfg/none.ini', 'main', 'key') + ']');

lg('gettickcount ' + yn(gettickcount() > 0));
guid = getguid();
ok = guid.length == 36;
for (i = 0; i < 36; i++) {
  if (i == 8 || i == 13 || i == 18 || i == 23) ok = ok && guid.charAt(i) == '-';
  else ok = ok && '0123456789abcdef'.indexOf(guid.charAt(i)) >= 0;
}
lg('getguid ' + yn(ok) + ' ' + yn(getguid() != guid));

savefile('d/x/1.txt', '1');
savefile('d/c.txt', 'c');
lg('folders ' + getdirs('d') + ' ' + getfiles('d') + ' [' + getfiles('d', '*.doc') + '] [' + getdirs('none') + ']');
lg('getfilesize ' + getfilesize('d/c.txt') + ' ' + getfilesize('d/*.txt') + ' ' + getfilesize('d/x') + ' ' +
   getfilesize('d/none.txt'));
lg('replacefilenamechars ' + replacefilenamechars('a/b:c*?.txt'));
lg('savefile ' + yn(savefile('f/a.txt', 'hello')) + ' ' + yn(savefile('f/a.txt', ' world', true)) + ' ' +
   readfile('f/a.txt') + ' ' + yn(fileexists('f/a.txt')) + ' ' + yn(fileexists('f')));
lg('renamefile ' + yn(renamefile('f/a.txt', 'f/b.txt')) + ' ' + yn(fileexists('f/a.txt')) + ' ' +
   yn(renamefile('d/c.txt', 'f/b.txt')) + ' ' + getfilesize('f/b.txt'));
lg('deletefile ' + yn(deletefile('f/b.txt')) + ' ' + yn(fileexists('f/b.txt')) + ' ' + yn(deletefile('f/b.txt')) +
   ' [' + readfile('f/b.txt') + ']');
savefile('f/u.txt', utf8encode('中'));
savefile('f/g.txt', '中');
lg('bytes ' + getfilesize('f/u.txt') + ' ' + getfilesize('f/g.txt') + ' ' + readfile('f/u.txt') + ' ' +
   readfile('f/g.txt'));
lg('savefile2 ' + yn(savefile2('f/2.txt', '中a')) + ' ' + getfilesize('f/2.txt') + ' ' +
   yn(savefile2('f/2.txt', '中', true)) + ' ' + readfile('f/2.txt'));
stamp = getfiletime('f/2.txt', 1, 0);
lg('getfiletime ' + yn(stamp % 2 == 0) + ' ' + (stamp - getfiletime('f/2.txt')) + ' ' +
   yn(Math.abs(TIMESTAMP(0) - stamp) < 120) + ' ' + getfiletime('f/none.txt'));
lg('path ' + getfiledir('/a/b.txt') + ' ' + getfileext('/a/b.txt') + ' ' + getfilename('/a/b.txt') + ' [' +
   getfileext('/a.b/c') + '] ' + getfiledir('http://h/x/y.htm') + ' ' + getfilename('http://h/x/y.htm'));
lg('getcookie [' + getcookie('http://127.0.0.1/') + ']');

t0 = TIMESTAMP(0);
t8 = TIMESTAMP();
lg('TIMESTAMP ' + yn(t0 - t8 >= 28799 && t0 - t8 <= 28800) + ' ' + yn(TIMESTAMP(1) - t0 >= 3600));

tasks = gettasklist();
fields = split(tasks[0], '||');
lg('gettasklist ' + yn(high(tasks) > 0) + ' ' + high(fields) + ' ' + yn(high(gettasklist('leafcast')) >= 0) + ' ' +
   yn(high(gettasklist('leafcast', false)) < high(tasks)));
lg('gettaskexists ' + yn(gettaskexists('LEAFCAST')) + ' ' + yn(gettaskexists('')) + ' ' +
   yn(gettaskexists('no-such-program-here')));
cpu = getcpuuseage();
cpu = getcpuuseage();
lg('getcpuuseage ' + yn(cpu >= 0 && cpu <= 100));

lg('run ' + run('touch ' + home + '/ran.txt', true) + ' ' + yn(fileexists('ran.txt')));

nums = [3, 1, 2];
IntSort(nums);
lg('IntSort ' + nums.join(','));
lg('InArray ' + yn(InArray('b', ['a', 'b'])) + ' ' + yn(InArray('B', ['a', 'b'])) + ' ' +
   yn(InArray('x', [1, 2])) + ' ' + yn(InArray('5', [4, 5])));
lg('const ' + SplitStr + ' ' + UseRegStr + ' ' + MAXINT);
