// A download script's work under leafcast: the chapter index, then every
// chapter fetched with down, picked with regmatchs, converted with html2txt
// and appended to one text file with save. `base` is the site, `dir` a folder.
var t0 = gettickcount();
var index = down(base + '/index.html');
var links = [];
function onlink(r, text) { links.push(r.SubMatchs[1]); }
regpick('onlink', index, '<a href="(/chapter/\\d+\\.html)">');
var total = 0;
for (var i = 0; i < links.length; i++) {
  var page = down(base + links[i]);
  var title = regmatchs(page, '<h1>(.*?)</h1>||<title>(.*?)</title>', 1);
  var body = regmatchs(page, '/<div id="content">(.*?)<\\/div>/is||/<body>(.*?)<\\/body>/is', 1);
  var text = html2txt(body);
  total += text.length;
  save(dir + '/book.txt', title + '\r\n' + text + '\r\n', i > 0);
}
print('chapters ' + links.length + ' chars ' + total);
print('ms ' + (gettickcount() - t0));
