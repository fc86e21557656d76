#language Pascal
{ The idioms of a site script, alike in every language. }
var
  page: string;
  r: TRegExp;

procedure onlink(obj: TRegExp; text: string);
begin
  print('link ' + text + ' ' + obj.SubMatchs[1]);
end;

procedure onpiece(i: Integer; piece: string; para: Variant);
begin
  print('piece ' + IntToStr(i) + ' ' + piece + ' ' + para);
end;

begin
  page := down(base + '/gbk-meta');
  print(getmidstr(page, '<body>', '</body>'));
  print(regmatch(page, '<title>(.*?)</title>', 1) + ' ' + regmatchs(page, 'x||<(body)>', 1));
  print(regreplace(page, '^.*<body>|</body>.*$', ''));
  _Get.RequestHead['X-A'] := 'one';
  _Get.Referer := 'http://r.example/';
  print(down(base + '/echo/site', 'GBK', 'POST', 'q=中'));
  print(IntToStr(_Get.ResponseCode) + ' ' + _Get.URL);
  r := CreateReg('a(\d)', 'a1 a2');
  print(IntToStr(r.MatchCount) + ' ' + r.Matchs[1]);
  r.Free;
  regpick('onlink', 'a1a2', 'a(\d)');
  splitpick('onpiece', 'x||y', '||', 'p');
  print(down(base + '/missing'));
end.
