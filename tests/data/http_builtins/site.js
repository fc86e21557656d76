// The idioms of a site script, alike in every language.
var page, r;
function onlink(obj, text) { print('link ' + text + ' ' + obj.SubMatchs[1]); }
function onpiece(i, piece, para) { print('piece ' + i + ' ' + piece + ' ' + para); }
page = down(base + '/gbk-meta');
print(getmidstr(page, '<body>', '</body>'));
print(regmatch(page, '<title>(.*?)</title>', 1) + ' ' + regmatchs(page, 'x||<(body)>', 1));
print(regreplace(page, '^.*<body>|</body>.*$', ''));
_Get.RequestHead['X-A'] = 'one';
_Get.Referer = 'http://r.example/';
print(down(base + '/echo/site', 'GBK', 'POST', 'q=中'));
print(_Get.ResponseCode + ' ' + _Get.URL);
r = CreateReg('a(\\d)', 'a1 a2');
print(r.MatchCount + ' ' + r.Matchs[1]);
r.Free();
regpick('onlink', 'a1a2', 'a(\\d)');
splitpick('onpiece', 'x||y', '||', 'p');
print(down(base + '/missing'));
