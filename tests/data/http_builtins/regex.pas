#language Pascal
{ The regex functions and the TRegExp class. }
var
  r, t: TRegExp;
  links, pieces: string;

function yn(b: Boolean): string;
begin
  if b then Result := 'true' else Result := 'false';
end;

procedure onlink(obj: TRegExp; text: string);
begin
  links := links + ' ' + text + '=' + obj.SubMatchs[1];
end;

procedure onlink3(obj: TRegExp; text: string; para: Variant);
begin
  links := links + ' ' + para + ':' + text;
end;

procedure onpiece(i: Integer; piece: string);
begin
  pieces := pieces + ' ' + IntToStr(i) + '=' + piece;
end;

procedure onpiece3(i: Integer; piece: string; para: Variant);
begin
  pieces := pieces + ' ' + para + IntToStr(i) + piece;
end;

begin
  print('regmatch ' + regmatch('abc', 'B') + '|' + regmatch('abc', '/B/m') + '|' +
        regmatch('abc', 'x') + '|' + regmatch('a1b2', '(\d)b(\d)', 2) + '|' +
        regmatch('a1b2', '(\d)b(\d)', '1') + '|' + regmatch('a1b2', '(\d)b(\d)', 0) + '|' +
        regmatch('u=x.htm', 'u=(?<url>.*)', 'url') + '|' + regmatch('a1b2', '(\d)', 5) + '|');
  print('regmatchs ' + regmatchs('abc', 'x||||b(c)||a', 1) + '|' + regmatchs('abc', 'x||y') + '|');
  print('regreplace ' + regreplace('a1b22', '\d+', '<$0>') + '|' + regreplace('ab', '(reg)(b)', '[\1]') +
        '|' + regreplace('', 'a', 'b') + '|' + regreplace('abc', '', 'x'));
  print('regreplaces ' + regreplaces('aAbc', 'a||b||c') + '|' + regreplaces('x1y22', '(reg)\d+||#'));

  r := CreateReg('a(\d)', 'a1 a2 a3');
  print('match ' + yn(r.Match('a1 a2 a3')) + ' count ' + IntToStr(r.MatchCount) + ' second ' +
        r.Matchs[1] + ' beyond [' + r.Matchs[7] + ']');
  r.Match('a1 a2 a3');
  print('found ' + yn(r.FoundMatch) + ' string ' + r.MatchString + ' group ' + r.SubMatchs[1] +
        ' default ' + r[1] + ' groups ' + IntToStr(r.SubMatchCount));
  print('next ' + yn(r.MatchNext) + ' ' + r.MatchString + ' ' + yn(r.MatchNext) + ' ' + r.MatchString +
        ' ' + yn(r.MatchNext) + ' ' + yn(r.FoundMatch));
  r.Pattern := '(?<n>\d)';
  print('pattern ' + r.Pattern + ' ' + r.regex + ' ' + yn(r.Match('x7')) + ' named ' + r.SubMatchs['n'] +
        ' missing [' + r.SubMatchs['zz'] + ']');
  print('replace ' + r.Replace('a1b2', '<$1>') + ' ' + r.Replace('ab', '#') + ' test ' +
        yn(r.test('Q', 'q')) + ' ' + yn(r.test('x', 'y')));
  t := TRegExp.Create('(b+)', 'abbc');
  print('constructed ' + t.Pattern + ' ' + yn(t.Match('abbc')) + ' ' + t.SubMatchs[1] + ' ' +
        IntToStr(t.MatchCount));
  t.Free;
  try
    print(t.MatchCount);
  except
    on E: Exception do print('after free: ' + E.Message);
  end;
  print('default object ' + yn(_RegExp.Match('hello', 'l+')) + ' ' + _RegExp.MatchString);
  _RegExp.MatchString := 'ignored';
  print('still ' + _RegExp.MatchString);

  links := '';
  regpick('onlink', '<a href=1>x</a><A HREF=2>y</a>', '<a href=(\d)>');
  regcallback('onlink3', 'a1a2', 'a\d', 'P');
  regpick('onlink', '', 'a');
  regpick('', 'abc', 'a');
  print('regpick' + links);
  pieces := '';
  splitpick('onpiece', 'a||b||c');
  splitpick('onpiece', 'a||b||');
  splitcallback('onpiece3', 'x12y3z', '(reg)\d+', '#');
  splitpick('onpiece', 'p,q', ',');
  splitpick('onpiece', 'p1q2r', '/\d/i');
  print('splitpick' + pieces);
  print('end');
end.
