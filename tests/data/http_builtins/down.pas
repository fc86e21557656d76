#language Pascal
{ down: charsets, gzip, statuses, redirects, methods, bodies and saving.
  base is the test site, dir the program folder. }

function yn(b: Boolean): string;
begin
  if b then Result := 'yes' else Result := 'no';
end;

function body(page: string): string;
begin
  Result := getmidstr(page, '<body>', '</body>');
end;

procedure check(lbl, page, expected: string);
var text: string;
begin
  text := body(page);
  if text = expected then print(lbl + ' ' + text) else print(lbl + ' garbled');
end;

begin
  check('check gbk meta', down(base + '/gbk-meta'), '中文页面');
  check('check gbk plain', down(base + '/gb2312-plain'), '中文页面');
  check('check utf8 meta', down(base + '/utf8-meta'), '中文页面');
  check('check utf8 plain', down(base + '/utf8-plain'), '中文页面');
  check('check utf8 header', down(base + '/utf8-header', 'check'), '中文页面');
  check('check gbk meta beats utf8 header', down(base + '/gbk-meta-utf8-header'), '中文页面');
  check('check gbk header beats utf8 meta', down(base + '/gbk-header'), '中文页面');
  check('check quoted meta', down(base + '/quoted'), '中文页面');
  check('check quoted meta utf8 header', down(base + '/quoted-utf8-header'), '中文页面');
  check('utf-8 on gbk', down(base + '/gbk-meta', 'UTF-8'), '中文页面');
  check('utf-8 on utf8', down(base + '/utf8-plain', 'utf-8'), '中文页面');
  check('utf-8 with bom', down(base + '/utf8-bom', 'UTF-8'), '中文页面');
  print('bom skipped ' + yn(Copy(down(base + '/utf8-bom', 'UTF-8'), 1, 6) = '<html>'));
  check('gbk', down(base + '/gb2312-plain', 'GBK'), '中文页面');
  check('gb2312', down(base + '/gbk-meta', 'gb2312'), '中文页面');
  check('big5', down(base + '/big5', 'BIG5'), '繁体中文');
  check('other charset', down(base + '/gbk-meta', 'latin1'), '中文页面');
  check('gzip', down(base + '/gzip'), '压缩页面');
  print('gzip encoding ' + _Get.ContentEncoding);
  check('bad gzip', down(base + '/bad-gzip'), 'not packed');
  print('corrupt gzip ' + IntToStr(Length(down(base + '/corrupt-gzip', 'latin1'))) + ' ' + IntToStr(_Get.ResponseCode));
  check('redirect', down(base + '/redirect'), '中文页面');
  print('redirect url ' + _Get.URL);
  print('404 ' + down(base + '/missing') + ' ' + IntToStr(_Get.ResponseCode));
  print('201 ' + down(base + '/created'));
  print('204 ' + down(base + '/empty'));
  print('refused ' + down('http://127.0.0.1:1/') + ' ' + IntToStr(_Get.ResponseCode));
  print('head [' + down(base + '/utf8-meta', '', 'head') + '] ' + IntToStr(_Get.ResponseCode) + ' ' +
        yn(_Get.ContentLength > 0));
  print(down(base + '/echo/plain%20path?q=1'));
  print(down(base + '/echo/中文'));
  print(down(base + '/echo/©'));
  print(down(base + '/echo', 'GBK', 'POST', 'a=中&b=x&flag'));
  print(down(base + '/echo', 'UTF-8', 'POST', 'a=中&b=x&flag'));
  _Get.ContentType := 'application/x-www-form-urlencoded';
  print(down(base + '/echo', 'UTF-8', 'post', 'k=v'));
  save('upload/x.txt', 'file body');
  print(down(base + '/echo', '', 'POST', 'a=1&f=file:' + dir + '/upload/x.txt&g=file:upload/x.txt'));
  print(down(base + '/echo', '', 'POST', 'a=1&f=file:' + dir + '/upload/none.txt'));
  _Get.ContentType := 'multipart/form-data';
  print(down(base + '/echo', 'UTF-8', 'POST', 'a=中&b=2'));
  print(down(base + '/echo', 'UTF-8'));
  print('saved ' + body(down(base + '/gzip', '', 'GET', '', dir + '//saved\deep//page.html')));
  print('relative ' + body(down(base + '/utf8-meta', '', 'GET', '', 'saved/rel.html')));
  print('not saved ' + down(base + '/missing', '', 'GET', '', 'saved/missing.html'));
end.
