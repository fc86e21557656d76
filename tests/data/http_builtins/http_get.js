// The ThttpGet class on _Get: request settings, response fields, cookies.
function yn(b) { return b ? 'yes' : 'no'; }
print('defaults ' + _Get.ProtocolVer + ' ' + _Get.RequestTimeOut + ' ' + _Get.AcceptEncoding + ' ' +
      _Get.AcceptLanguage + ' [' + _Get.Referer + '] [' + _Get.RequestHead[''] + ']');
_Get.RequestHead['X-A'] = '1';
_Get.RequestHead['X-Empty'] = '';
_Get.Referer = 'http://from.example/';
_Get.AcceptLanguage = 'en';
_Get.UserAgent = '';
_Get.RequestTimeOut = '';
_Get.RequestTimeOut = 5000;
print('set ' + _Get.RequestHead['x-a'] + ' ' + _Get.RequestTimeOut + ' ' + _Get.UserAgent);
print(_Get.RequestHead['']);
print(down(base + '/echo/headers'));
_Get.ProtocolVer = '2.0';
print('version ' + _Get.ProtocolVer);
_Get.ProtocolVer = '1.0';
print(down(base + '/echo/old') + ' ' + _Get.ProtocolVer);
_Get.ProtocolVer = '1.1';
down(base + '/set-cookie');
print('cookie ' + _Get.Cookie + '|');
print('response ' + _Get.ResponseCode + ' ' + _Get.ContentType + ' ' + _Get.ContentLength + ' ' +
      _Get.ResponseHead['content-type'] + ' ' +
      yn(_Get.ResponseHead[''].indexOf('Set-Cookie: b=2') >= 0) + ' [' + _Get.ContentEncoding +
      '] [' + _Get.ContentLanguage + ']');
print(down(base + '/echo/cookies'));
_Get.Cookie = 'k=v';
_Get.Cookie = '';
print('only ' + _Get.RequestHead['']);
print(down(base + '/echo/own-cookie'));
_Get.ResponseHead['X'] = 'y';
_Get.RequestHead[''] = '';
print('cleared [' + _Get.UserAgent + '] [' + _Get.Accept + '] [' + _Get.RequestHead[''] + ']');
cleardowncache();
print('fresh ' + _Get.UserAgent + ' [' + _Get.Cookie + ']');
print(down(base + '/echo/after-clear'));
setproxy(true, '127.0.0.1:1');
print('proxy ' + down(base + '/echo/proxied'));
setproxy(false);
print('direct ' + down(base + '/created'));
