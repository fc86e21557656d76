#language Pascal
{ Every library function once or more; home is the program folder. }
var
  parts, list, tasks, fields, letters, numbers, empty: ArrayString;
  nums: array of Integer;
  i, r1, r2, r3, r4, stamp: Integer;
  t0, t8: Int64;
  ok, wide: Boolean;
  cpu: Double;
  guid: string;

function yn(b: Boolean): string;
begin
  if b then Result := 'yes' else Result := 'no';
end;

function pair(x, y: string): string;
begin
  Result := x + '|' + y;
end;

function grow(list: ArrayString; item: string): Integer;
begin
  list[0] := list[0] + item;
  Result := Length(list);
end;

procedure broken;
begin
  raise Exception.Create('inside');
end;

begin
  parts := split('a||b||c');
  lg('split ' + parts[1] + ' ' + split('x,y', ',')[1] + ' ' + IntToStr(Length(split(''))));
  lg('implode ' + implode('-', parts) + ' [' + implode('-', empty) + '] ' + implode('||', split('p||q')));
  lg('replace ' + replace('aAa', 'a', 'x') + ' ' + replace('aAa', 'a', 'x', False) + ' ' +
     replace('aAa', 'a', 'x', True, False) + ' [' + replace('', 'a', 'x') + '] ' + replace('abc', '', 'x'));
  lg('urlencode ' + urlencode(' ') + ' ' + urlencode('中') + ' ' + urlencode('中', True) + ' ' +
     urlencode(utf8encode('中')) + ' ' + urlencode(ansistring('中')) + ' ' + urlencode('a b', True));
  lg('urldecode ' + urldecode('a%20b+c'));
  lg('base64encode ' + base64encode('abc') + ' ' + base64encode('a') + ' ' + base64encode(ansistring('中')) +
     ' ' + base64encode(gzencode('abc')));
  lg('base64decode ' + base64decode('YWJj') + ' ' + base64decode('YQ==YWJj') + ' [' + base64decode('YWJ') + ']');
  lg('Encrypt ' + Encrypt('abc') + ' ' + encrypt('abc', '958') + ' [' + Encrypt('') + ']');
  lg('Decrypt ' + Decrypt('WFdb') + ' ' + Decrypt(Encrypt('Hello, world', 'key'), 'key'));
  lg('escape ' + escape('A中') + ' ' + escape('a b') + ' ' + escape('@*_+-./'));
  lg('unescape ' + unescape('A%u4E2D%41') + ' ' + unescape(escape('@*_+-./')));
  lg('gz ' + gzdecode(gzencode('中文')) + ' ' + gzdecode(base64decode('H4sIAAAAAAAAAEtMSgYAwkEkNQMAAAA=')));
  lg('gzfile ' + yn(gzsavefile('gz/t.gz', '中文')) + ' ' + gzreadfile('gz/t.gz') + ' [' +
     gzreadfile('gz/none.gz') + ']');
  lg('sqlquto ' + sqlquto('O''Neil') + ' ' + sqlquto(''));
  lg('bytelength ' + IntToStr(bytelength('中a')) + ' ' + IntToStr(bytelength('abc')) + ' ' +
     IntToStr(bytelength('')));
  lg('high ' + IntToStr(high(parts)) + ' ' + IntToStr(high(empty)) + ' low ' + IntToStr(low(parts)));

  ok := (rand(1) = 0) and (rand(0) = 0);
  wide := False;
  for i := 1 to 200 do
  begin
    r1 := rand(10); r2 := rand(5, 10); r3 := rand(3, 2); r4 := rand(0, 2);
    ok := ok and (r1 >= 0) and (r1 <= 9) and (r2 >= 5) and (r2 <= 14) and (r3 in [3, 4]) and (r4 in [0, 1]);
    wide := wide or (r1 >= 5);
  end;
  lg('rand ' + yn(ok) + ' ' + yn(wide));

  lg('none ' + IntToStr(free(parts)) + ' ' + IntToStr(selfile('', '')) + ' ' + IntToStr(seldir('')));
  lg('md5 ' + md5('abc') + ' ' + md5('abc', 8) + ' ' + md5('中文') + ' ' + yn(md5('中文') = md5('汉字')));
  savefile('h/abc.txt', 'abc');
  lg('md5file ' + md5file('h/abc.txt') + ' ' + md5file('h/abc.txt', 4) + ' [' + md5file('h/none.txt') + ']');

  lg('names ' + yn(isset('split')) + ' ' + yn(funexists('split')) + ' ' + yn(isset('pair')) + ' ' +
     yn(funexists('PAIR')) + ' ' + yn(isset('nothing')) + ' ' + yn(funexists('nothing')));
  list := split('a');
  lg('funcall ' + funcall('pair', 'a', 'b') + ' ' + funcall('pair', 'a') + ' ' +
     IntToStr(funcall('nothing', 1)) + ' ' + IntToStr(funcall('broken')) + ' ' +
     IntToStr(funcall('grow', list, 'z')) + ' ' + list[0]);

  try
    createobject('Scripting.Dictionary');
  except
    on E: Exception do lg('createobject ' + E.Message);
  end;
  lg('utf8 ' + utf8decode(utf8encode('中文')) + ' ' + utf8encode('中文') + ' ' +
     IntToStr(bytelength(utf8encode('中'))));
  lg('ansistring ' + ansistring('中文'));
  lg('getmidstr ' + getmidstr('<b>x</b>', '<b>', '</b>') + ' [' + getmidstr('</b><b>x', '<b>', '</b>') + '] [' +
     getmidstr('<b>xyz', '<b>', '</b>') + '] ' + getmidstr('<b>xyz', '<b>', '</b>', True));
  lg('cutstr ' + cutstr('abcdef', 3) + ' ' + cutstr('abcdef', 3, '...') + ' ' + cutstr('abc', 3, '...') + ' ' +
     cutstr('[a]', '[', ']') + ' ' + cutstr('a3b5', '3', '5'));
  lg('match ' + match('<a href=x.htm>Ch 1</a>', 'href=(*)>(*)</a>') + ' ' +
     match('k1=red;k2=blue;', 'k1=(*);[*]k2=(*);', ',') + ' ' + match('xAyBz', 'a(*)b[*]') + ' [' +
     match('abc', 'a[*]c') + '] ' + match('a1b', 'a{}b', '||', '[*]', '{}'));
  lg('chinese ' + gb2big('国门') + ' ' + big2gb('國門') + ' ' + full2half('ＡＢＣ４５６') + ' [' + gb2big + big2gb +
     full2half + ']');
  lg('abspath ' + abspath('http://h/a/b.html', '../c.html') + ' ' + abspath('http://h/a/b.html', '?p=2'));

  lg('saveini ' + IntToStr(saveini('cfg/t.ini', 'main', 'key', 'value')));
  lg('readini ' + readini('cfg/t.ini', 'main', 'key') + ' ' + readini('cfg/t.ini', 'main', 'none', 'dflt') +
     ' [' + readini('cfg/none.ini', 'main', 'key') + ']');

  lg('gettickcount ' + yn(gettickcount > 0));
  guid := getguid;
  ok := Length(guid) = 36;
  for i := 1 to 36 do
    if i in [9, 14, 19, 24] then
      ok := ok and (guid[i] = '-')
    else
      ok := ok and (Pos(guid[i], '0123456789abcdef') > 0);
  lg('getguid ' + yn(ok) + ' ' + yn(getguid <> guid));

  savefile('d/x/1.txt', '1');
  savefile('d/c.txt', 'c');
  lg('folders ' + getdirs('d') + ' ' + getfiles('d') + ' [' + getfiles('d', '*.doc') + '] [' + getdirs('none') +
     ']');
  lg('getfilesize ' + IntToStr(getfilesize('d/c.txt')) + ' ' + IntToStr(getfilesize('d/*.txt')) + ' ' +
     IntToStr(getfilesize('d/x')) + ' ' + IntToStr(getfilesize('d/none.txt')));
  lg('replacefilenamechars ' + replacefilenamechars('a/b:c*?.txt'));
  lg('savefile ' + yn(savefile('f/a.txt', 'hello')) + ' ' + yn(savefile('f/a.txt', ' world', True)) + ' ' +
     readfile('f/a.txt') + ' ' + yn(fileexists('f/a.txt')) + ' ' + yn(fileexists('f')));
  lg('renamefile ' + yn(renamefile('f/a.txt', 'f/b.txt')) + ' ' + yn(fileexists('f/a.txt')) + ' ' +
     yn(renamefile('d/c.txt', 'f/b.txt')) + ' ' + IntToStr(getfilesize('f/b.txt')));
  lg('deletefile ' + yn(deletefile('f/b.txt')) + ' ' + yn(fileexists('f/b.txt')) + ' ' +
     yn(deletefile('f/b.txt')) + ' [' + readfile('f/b.txt') + ']');
  savefile('f/u.txt', utf8encode('中'));
  savefile('f/g.txt', '中');
  lg('bytes ' + IntToStr(getfilesize('f/u.txt')) + ' ' + IntToStr(getfilesize('f/g.txt')) + ' ' +
     readfile('f/u.txt') + ' ' + readfile('f/g.txt'));
  lg('savefile2 ' + yn(savefile2('f/2.txt', '中a')) + ' ' + IntToStr(getfilesize('f/2.txt')) + ' ' +
     yn(savefile2('f/2.txt', '中', True)) + ' ' + readfile('f/2.txt'));
  stamp := getfiletime('f/2.txt', 1, 0);
  lg('getfiletime ' + yn(stamp mod 2 = 0) + ' ' + IntToStr(stamp - getfiletime('f/2.txt')) + ' ' +
     yn(Abs(TIMESTAMP(0) - stamp) < 120) + ' ' + IntToStr(getfiletime('f/none.txt')));
  lg('path ' + getfiledir('/a/b.txt') + ' ' + getfileext('/a/b.txt') + ' ' + getfilename('/a/b.txt') + ' [' +
     getfileext('/a.b/c') + '] ' + getfiledir('http://h/x/y.htm') + ' ' + getfilename('http://h/x/y.htm'));
  lg('getcookie [' + getcookie('http://127.0.0.1/') + ']');

  t0 := TIMESTAMP(0);
  t8 := TIMESTAMP;
  lg('TIMESTAMP ' + yn((t0 - t8 >= 28799) and (t0 - t8 <= 28800)) + ' ' + yn(TIMESTAMP(1) - t0 >= 3600));

  tasks := gettasklist;
  fields := split(tasks[0], '||');
  lg('gettasklist ' + yn(high(tasks) > 0) + ' ' + IntToStr(high(fields)) + ' ' +
     yn(high(gettasklist('leafcast')) >= 0) + ' ' + yn(high(gettasklist('leafcast', False)) < high(tasks)));
  lg('gettaskexists ' + yn(gettaskexists('LEAFCAST')) + ' ' + yn(gettaskexists('')) + ' ' +
     yn(gettaskexists('no-such-program-here')));
  cpu := getcpuuseage;
  cpu := getcpuuseage;
  lg('getcpuuseage ' + yn((cpu >= 0) and (cpu <= 100)));

  lg('run ' + IntToStr(run('touch ' + home + '/ran.txt', True)) + ' ' + yn(fileexists('ran.txt')));

  SetLength(nums, 3);
  nums[0] := 3; nums[1] := 1; nums[2] := 2;
  IntSort(nums);
  lg('IntSort ' + IntToStr(nums[0]) + ',' + IntToStr(nums[1]) + ',' + IntToStr(nums[2]));
  letters := split('a||b');
  SetLength(numbers, 2);
  numbers[0] := 4; numbers[1] := 5;
  lg('InArray ' + yn(InArray('b', letters)) + ' ' + yn(InArray('B', letters)) + ' ' +
     yn(InArray('x', numbers)) + ' ' + yn(InArray('5', numbers)));
  lg('const ' + SplitStr + ' ' + UseRegStr + ' ' + IntToStr(MAXINT));
end.
