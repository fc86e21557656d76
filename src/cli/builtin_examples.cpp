/*
 * Maps a script function name to a one-line example script, looked up without regard to ASCII
 * letter case. The examples live in one function-local static map that is built on the first call
 * to Examples and shared by every later lookup. BuiltinExample folds the asked name to lower case
 * and searches that map. Because the values are views of string literals, a returned view stays
 * valid for the whole run and needs no owner.
 */
#include "cli/builtin_examples.h"

#include <map>
#include <string>

namespace leafcast::cli {
namespace {

// Returns a reference, so no call copies the map. The local static is initialised once, on the
// first call; the language guarantees that even when several threads make that first call
// together. It then lives until program exit, which is what lets lookups hand out views into it.
const std::map<std::string, std::string_view>& Examples() {
  // Every key must be written in lower case: the lookup lowers only the asked name, so a key with
  // a capital letter could never be found. Doubled backslashes are C++ escapes. For example,
  // '\\\\d' in the source becomes \\d in the example text, which the script's own string literal
  // then reads as \d.
  static const std::map<std::string, std::string_view> examples = {
      // Script output and control
      {"lg", "lg('第 ' + i + ' 章已下载');"},
      {"echo", "echo('same as lg');"},
      {"print", "print('same as lg');"},
      {"sleep", "sleep(500);  // half a second; returns early when the script is stopped"},
      {"alert", "if (alert('继续下载?', 1) == 1) lg('OK');"},
      {"input", "var name = input('书名', '要搜索的书名：', '夜');"},
      {"save", "save('download/' + _TITLE + '.txt', text + '\\r\\n', true);  // append, in GBK"},
      {"stop", "stop('章节下载失败');  // logs the text and ends the script"},
      {"isstop", "for (var i = 0; i < n && !IsStop(); i++) fetch(i);"},
      {"cleardowncache", "cleardowncache();  // a fresh request object: no cookies, no headers"},
      {"setproxy", "setproxy(true, '127.0.0.1:3128');"},
      {"encryptscript", "encryptscript('app', 'complie');"},
      // HTTP
      {"down",
       "var page = down('http://' + ServiceHost() + '/demo/book/1/');  // charset from the page"},
      // Regular expressions
      {"createreg",
       "var r = CreateReg('第(\\\\d+)章', text); if (r.Match(text)) lg(r.SubMatchs[1]);"},
      {"regmatch", "var title = regmatch(page, '<h1>([^<]+)</h1>', 1);"},
      {"regmatchs", "var title = regmatchs(page, '<h1>([^<]+)</h1>||<title>([^<]+)</title>', 1);"},
      {"regreplace", "var text = regreplace(page, '<script[^>]*>.*?</script>', '');"},
      {"regreplaces", "var s = regreplaces(text, '(reg)\\\\s+||| ||&nbsp;|| ');"},
      {"regpick",
       "regpick('onlink', page, '<a href=\"([^\"]+)\">([^<]+)</a>');  // onlink(r, text)"},
      {"regcallback", "regcallback('onlink', page, '<dd><a href=\"([^\"]+)\">');"},
      {"splitpick", "splitpick('onpiece', 'a||b||c');  // onpiece(0, 'a'), onpiece(1, 'b'), ..."},
      {"splitcallback", "splitcallback('online', text, '\\r\\n');"},
      // Sub-threads, foreign code and archives
      {"runthread", "runthread('app/part.dst', 'part1', '', 'onpartover');"},
      {"waitthread", "waitthread('part1');"},
      {"runjs", "runjs('var a = 2 * 3;', 'a');"},
      {"runvb", "runvb('a = 2 * 3', 'a');"},
      {"getdllmethod", "var names = getDllMethod('plugin/tools.so');"},
      {"zippack", "zippack('download/books.zip', 'download/青山夜话.txt');"},
      {"zipunpack", "zipunpack('download/books.zip', 'download/unpacked');"},
      {"zipfilelist", "var files = zipfilelist('download/books.zip');"},
      // Text
      {"html2txt",
       "var text = html2txt(regmatch(page, '/<div id=\"content\">(.*?)<\\\\/div>/is', 1));"},
      {"analyzecontent",
       "var main = analyzecontent(page, url, -1);  // the page's main text block"},
      // General function library
      {"split", "var parts = split('a||b||c');  // ['a', 'b', 'c']"},
      {"implode", "var s = implode(',', split('a||b'));  // 'a,b'"},
      {"replace", "var s = replace('Hello hello', 'hello', 'hi');  // 'hi hi'"},
      {"urlencode", "var q = urlencode('青山夜话', true);  // UTF-8; false encodes in GBK"},
      {"urldecode", "var s = urldecode('a%20b');  // 'a b'"},
      {"base64encode", "var b = base64encode('abc');  // 'YWJj'"},
      {"base64decode", "var s = base64decode('YWJj');  // 'abc'"},
      {"encrypt", "var sealed = Encrypt('secret', 'key');"},
      {"decrypt", "var plain = Decrypt(sealed, 'key');"},
      {"escape", "var e = escape('书');  // '%u4E66'"},
      {"unescape", "var s = unescape('%u4E66');  // '书'"},
      {"gzdecode", "var s = gzdecode(gzencode('text'));  // 'text'"},
      {"gzencode", "var packed = gzencode(page);"},
      {"gzsavefile", "gzsavefile('data/cache.gz', page);"},
      {"gzreadfile", "var page = gzreadfile('data/cache.gz');"},
      {"sqlquto", "var v = sqlquto(title);  // quoted for an SQL text"},
      {"bytelength", "var n = bytelength('abc');  // 6, the UTF-16 size"},
      {"high", "var last = high(split('a||b||c'));  // 2"},
      {"low", "var first = low(split('a||b||c'));  // 0"},
      {"rand", "var n = rand(3, 2);  // 3 or 4"},
      {"free", "free(obj);"},
      {"md5", "var h = md5('abc');  // 32 lower-case hex digits"},
      {"md5file", "var h = md5file('download/青山夜话.txt');"},
      {"funexists", "if (funexists('onbook')) lg('found');"},
      {"funcall", "funcall('onbook', 1, 'title');"},
      {"createobject", "var o = createobject('Some.ProgID');"},
      {"utf8decode", "var s = utf8decode(bytes);"},
      {"utf8encode", "var bytes = utf8encode('书');"},
      {"isset", "if (isset('q')) lg(q);"},
      {"ansistring", "var bytes = ansistring('书');  // GBK bytes"},
      {"getmidstr", "var title = getmidstr(page, '<h1>', '</h1>');"},
      {"cutstr", "var head = cutstr(text, 20, '...');"},
      {"match", "var title = match(page, '<h1>[*]</h1>');"},
      {"gb2big", "var t = gb2big('书');  // traditional"},
      {"big2gb", "var s = big2gb('書');  // simplified"},
      {"full2half", "var s = full2half('ＡＢＣ１２３');  // 'ABC123'"},
      {"abspath", "var url = abspath('http://host/demo/book/1/', '2.html');"},
      {"readini", "var v = readini('data/site.ini', 'demo', 'last', '');"},
      {"saveini", "saveini('data/site.ini', 'demo', 'last', _TITLE);"},
      {"gettickcount", "var t0 = gettickcount();"},
      {"getguid", "var id = getguid();"},
      {"getdirs", "var dirs = getdirs('download');"},
      {"getfiles", "var books = getfiles('download', '*.txt');"},
      {"selfile", "var f = selfile('', 'txt|*.txt');"},
      {"seldir", "var d = seldir('');"},
      {"getfilesize", "var size = getfilesize('download/青山夜话.txt');"},
      {"replacefilenamechars",
       "var name = replacefilenamechars('a/b:c?');  // safe as a file name"},
      {"fileexists", "if (fileexists('download/' + _TITLE + '.txt')) lg('already here');"},
      {"deletefile", "deletefile('data/cache.gz');"},
      {"renamefile", "renamefile('download/a.txt', 'download/b.txt');"},
      {"getfiletime", "var t = getfiletime('download/a.txt');"},
      {"getfiledir", "var dir = getfiledir('/home/me/a.txt');  // '/home/me/'"},
      {"getfileext", "var ext = getfileext('a.txt');  // '.txt'"},
      {"getfilename", "var name = getfilename('/home/me/a.txt');  // 'a.txt'"},
      {"getcookie", "var c = getcookie('http://example.com/');"},
      {"timestamp", "var now = TIMESTAMP(0);"},
      {"gettasklist", "var tasks = gettasklist('leafcast');"},
      {"gettaskexists", "if (gettaskexists('leafcast')) lg('running');"},
      {"getcpuuseage", "var load = getcpuuseage();"},
      {"savefile", "savefile('download/a.txt', text);  // bytes as they are"},
      {"readfile", "var text = readfile('download/a.txt');"},
      {"savefile2", "savefile2('download/a.txt', text);  // UTF-8"},
      {"run", "run('xdg-open download/a.txt');"},
      {"intsort", "IntSort(numbers);"},
      {"inarray", "if (InArray('b', ['a', 'b'])) lg('yes');"},
      // Main-window functions
      {"addlist",
       "AddList('txt', title, desc, url, 'demo');  // runs app/down_demo.dst when started"},
      {"dellist", "DelList(url);  // DelList() removes every row"},
      {"_path", "var home = _path();  // the program folder"},
      {"_close", "_close();"},
      {"updaterestart", "UpdateReStart('data/update.zip', 'data/update/');"},
      {"_cfgreload", "_CfgReload('');"},
      {"_cfg", "var host = _Cfg('SERVICEHOST', '');"},
      {"_cfgint", "var n = _CfgInt('PAGES', 10, true);"},
      {"_cfgbool", "if (_CfgBool('AUTOSEND', false, true)) lg('on');"},
  };
  // The map is never modified after construction, so concurrent readers only ever find and read
  // it.
  return examples;
}

}  // namespace

// An unknown name, or an empty one, gives an empty view, so callers can test the result with
// empty() rather than comparing against a sentinel.
std::string_view BuiltinExample(std::string_view name) {
  // A std::string copy is needed because the view cannot be edited in place, and the map's plain
  // std::less<std::string> comparator makes find take a std::string key.
  std::string key(name);
  for (char& c : key) {
    // Only the bytes 'A' to 'Z' are shifted, and this does not depend on the locale the way
    // std::tolower does. Bytes of multi-byte UTF-8 characters are all 0x80 or above, so they pass
    // through unchanged. For example, "_CfgInt" becomes "_cfgint" and "CreateReg" becomes
    // "createreg", and both match their keys.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const auto& examples = Examples();
  // This is a single ordered-map search over the lowered key. "RegMatch" turns into "regmatch" and
  // finds its entry, while "reg match" keeps its space and finds nothing.
  auto it = examples.find(key);
  // The returned view points into the static map's literal, not into the local key, so it outlives
  // this call.
  return it == examples.end() ? std::string_view() : it->second;
}

}  // namespace leafcast::cli
