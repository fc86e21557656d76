/*
 * Builds the demo novel site's books and pages. DemoBooks makes the four books once, each chapter
 * from its own seeded Lcg, so the text is the same on every run. RenderDemoPage maps a path to the
 * home, search, book index or chapter page. Each page is built as UTF-8 HTML from PageHead, a body
 * and kPageFoot, then handed to Finish, which converts it to GBK for books marked gbk.
 * FindDemoBook and SearchDemoBooks return pointers into the static book list, and DemoBookLines
 * lays a book out as the download script saves it.
 */
#include "service/demo_site.h"

#include <cstdint>
#include <string>

#include "service/service_pages.h"
#include "text/code_page.h"

namespace leafcast::service {

// ChapterPage inserts this verbatim, without escaping, in the middle of each chapter's text;
// DemoBookLines leaves it out, so a download matches the book only once the line is removed.
const std::string_view kDemoContentAd = "天才一秒记住本站地址：叶子书屋 leafcast.demo 最快更新！";

namespace {

// A small linear congruential generator: the same seed gives the same book on
// every machine and with every standard library.
class Lcg {
 public:
  // The seed is mixed once before the first step, so close seeds such as 2003 and 2004 do not
  // start from close states. All arithmetic is on uint32_t, whose wrap-around is defined, which
  // keeps the sequence the same everywhere.
  explicit Lcg(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  uint32_t Next(uint32_t bound) {
    state_ = state_ * 1103515245u + 12345u;
    // Drops the state's low 8 bits, then reduces the rest to 0..bound-1; bound must not be 0.
    return (state_ >> 8) % bound;
  }

 private:
  uint32_t state_;
};

// Fragments of plain modern Chinese that every GBK page can carry.
const char* const kPeople[] = {"他",   "她",   "老人", "少年", "掌柜",
                               "书生", "船夫", "姑娘", "先生", "孩子"};
const char* const kTimes[] = {"天刚亮的时候", "夜深以后", "雨停之后", "黄昏时分",
                              "第二天一早",   "过了许久", "正午时",   "入冬以前"};
const char* const kActions[] = {"推开了那扇木门",  "沿着河岸慢慢走去", "在灯下翻开旧书",
                                "望着远处的山影",  "把信折好放进怀里", "听见楼下有人说话",
                                "点起一盏油灯",    "收拾好简单的行李", "坐在窗前出神",
                                "数了数剩下的铜钱"};
const char* const kScenes[] = {"院子里的桂花开得正好",   "风从山口吹过来，带着潮湿的气味",
                               "街上的人渐渐少了",       "远处传来几声钟响",
                               "湖面上起了一层薄雾",     "屋檐下挂着一串风铃",
                               "桥边的柳树已经发了新芽", "集市上卖茶的摊子还没有收"};
const char* const kThoughts[] = {
    "心里想着明天的路该怎么走", "忽然记起多年前的一句话", "觉得这一切都像一场梦", "决定不再回头",
    "明白有些事情只能自己去做", "不知道那个人是否还在等", "隐约觉得事情并不简单", "暗暗下了决心"};
const char* const kChapterNames[] = {"雨夜", "渡口", "旧信", "灯火", "远行", "山路",
                                     "故人", "集市", "归途", "晨钟", "茶馆", "长桥"};
const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// The array size comes from the type, so the index always falls within the list.
template <size_t N>
const char* Pick(Lcg& rng, const char* const (&list)[N]) {
  return list[rng.Next(N)];
}

std::string Sentence(Lcg& rng) {
  // Each of the three sentence shapes draws a fixed number of fragments in order from the same
  // generator, so a chapter's text depends only on its seed.
  switch (rng.Next(3)) {
    case 0:
      return std::string(Pick(rng, kTimes)) + "，" + Pick(rng, kPeople) + Pick(rng, kActions) +
             "。";
    case 1:
      return std::string(Pick(rng, kScenes)) + "，" + Pick(rng, kPeople) + Pick(rng, kThoughts) +
             "。";
    default:
      return std::string(Pick(rng, kPeople)) + Pick(rng, kActions) + "，" + Pick(rng, kThoughts) +
             "。";
  }
}

DemoChapter MakeChapter(int book_id, int number) {
  // Each chapter gets its own seed (book 2, chapter 3 gets 2003), so its text does not depend on
  // the chapters made before it.
  Lcg rng(static_cast<uint32_t>(book_id * 1000 + number));
  DemoChapter chapter;
  // number is 1-based and must be at most 10, the size of kNumerals; the books have 3 to 6
  // chapters.
  chapter.title = std::string("第") + kNumerals[number - 1] + "章 " + Pick(rng, kChapterNames);
  // 6 to 10 paragraphs, each of 2 to 4 sentences.
  const int paragraphs = 6 + static_cast<int>(rng.Next(5));
  for (int p = 0; p < paragraphs; ++p) {
    std::string text;
    const int sentences = 2 + static_cast<int>(rng.Next(3));
    for (int s = 0; s < sentences; ++s) text += Sentence(rng);
    chapter.paragraphs.push_back(std::move(text));
  }
  return chapter;
}

DemoBook MakeBook(int id, const char* title, const char* author, const char* intro, bool gbk,
                  int chapters) {
  DemoBook book{id, title, author, intro, gbk, {}};
  for (int n = 1; n <= chapters; ++n) book.chapters.push_back(MakeChapter(id, n));
  return book;
}

bool ContainsFolded(std::string_view haystack, std::string_view needle) {
  // Only ASCII A-Z are lowered; the UTF-8 bytes of Chinese text are compared unchanged. An empty
  // needle is found at position 0, which is why an empty query lists every book.
  auto fold = [](std::string_view s) {
    std::string f(s);
    for (char& c : f) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return f;
  };
  return fold(haystack).find(fold(needle)) != std::string::npos;
}

// The head and the clutter every page of the site shares.
std::string PageHead(std::string_view title, bool gbk) {
  // The head is UTF-8 even for a GBK page, since only the meta charset differs and Finish converts
  // the whole page afterwards. The title is escaped here, so callers pass raw text.
  return std::string(
             "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" "
             "content=\"text/html; charset=") +
         (gbk ? "gbk" : "utf-8") + "\">\n<title>" + HtmlEscape(title) +
         " - 叶子书屋</title>\n"
         "<script type=\"text/javascript\">var _stat = _stat || []; _stat.push(['page']);"
         "</script>\n<style>body{font:16px/1.8 sans-serif;margin:0 auto;max-width:860px}"
         ".ad{background:#fff3d6;padding:6px}#content{font-size:18px}</style>\n</head>\n<body>\n"
         "<div class=\"top\">叶子书屋 | <a href=\"/demo/\">首页</a> | <a "
         "href=\"/demo/\">排行榜</a> | "
         "<a href=\"/demo/\">全本小说</a> | 登录 | 注册</div>\n"
         "<div class=\"search\"><form action=\"/demo/search\" method=\"get\">"
         "<input name=\"q\"><button>搜索</button></form></div>\n"
         "<div class=\"ad\">【广告】手机看小说，就上叶子书屋，无弹窗，更新快！</div>\n";
}

// Every page function appends this after its body, just before Finish.
const char kPageFoot[] =
    "<div class=\"footer\">本站所有小说均为演示内容，由程序生成。<br />"
    "Copyright © 叶子书屋 All Rights Reserved.</div>\n"
    "<script type=\"text/javascript\">document.write('<div class=\"ad\">推荐阅读</div>');"
    "</script>\n</body>\n</html>\n";

// A GBK page goes from UTF-8 to Text to GBK bytes in one pass over the finished page, head and
// footer included.
DemoPage Finish(std::string html, bool gbk) {
  if (!gbk) return {std::move(html), "text/html; charset=utf-8"};
  return {Encode(Utf8ToText(html), kCodePageGbk), "text/html; charset=gbk"};
}

// The trailing slash matters: the index page links chapters as relative "N.html", which resolve
// only under "/demo/book/ID/".
std::string BookLink(const DemoBook& book) { return "/demo/book/" + std::to_string(book.id) + "/"; }

DemoPage HomePage() {
  // The home and search pages are UTF-8 whatever the books' encodings.
  std::string html = PageHead("首页", false);
  html += "<div class=\"list\"><h2>全部作品</h2><ul>\n";
  for (const DemoBook& book : DemoBooks()) {
    html += "<li><a href=\"" + BookLink(book) + "\">" + HtmlEscape(book.title) + "</a> 作者：" +
            HtmlEscape(book.author) + "</li>\n";
  }
  html += "</ul></div>\n";
  return Finish(html + kPageFoot, false);
}

// Results as novel sites list them: one table row per book, the link around
// the title, the author and the intro in cells of their own.
DemoPage SearchPage(std::string_view query) {
  // The raw query goes into the title, which PageHead escapes.
  std::string html = PageHead(std::string("搜索：") + std::string(query), false);
  const auto found = SearchDemoBooks(query);
  html += "<div class=\"result\"><p>搜索“" + HtmlEscape(query) + "”，共找到 " +
          std::to_string(found.size()) +
          " 本书</p>\n<table class=\"grid\">\n"
          "<tr><th>书名</th><th>作者</th><th>简介</th></tr>\n";
  for (const DemoBook* book : found) {
    html += "<tr class=\"item\"><td class=\"name\"><a href=\"" + BookLink(*book) + "\">" +
            HtmlEscape(book->title) + "</a></td><td class=\"author\">" + HtmlEscape(book->author) +
            "</td><td class=\"intro\">" + HtmlEscape(book->intro) + "</td></tr>\n";
  }
  html += "</table></div>\n";
  return Finish(html + kPageFoot, false);
}

DemoPage IndexPage(const DemoBook& book) {
  std::string html = PageHead(book.title, book.gbk);
  html += "<div id=\"info\"><h1>" + HtmlEscape(book.title) + "</h1><p>作者：" +
          HtmlEscape(book.author) + "</p><p class=\"intro\">" + HtmlEscape(book.intro) +
          "</p></div>\n"
          "<div class=\"ad\">【广告】本书最新章节抢先看，请下载叶子书屋客户端。</div>\n"
          "<div id=\"list\"><dl>\n<dt>《" +
          HtmlEscape(book.title) + "》正文</dt>\n";
  for (size_t i = 0; i < book.chapters.size(); ++i) {
    // A relative link numbered from 1, the form RenderDemoPage parses; see BookLink.
    html += "<dd><a href=\"" + std::to_string(i + 1) + ".html\">" +
            HtmlEscape(book.chapters[i].title) + "</a></dd>\n";
  }
  html += "</dl></div>\n";
  return Finish(html + kPageFoot, book.gbk);
}

DemoPage ChapterPage(const DemoBook& book, size_t number) {
  // number is 1-based, and RenderDemoPage has already checked that it lies within the book.
  const DemoChapter& chapter = book.chapters[number - 1];
  // The same bar goes above and below the text. On the first chapter the previous link, and on the
  // last chapter the next link, lead back to the index "./". With 4 chapters, page 4 links 3.html
  // and ./.
  std::string nav =
      "<div class=\"bottem\"><a href=\"" +
      (number > 1 ? std::to_string(number - 1) + ".html" : std::string("./")) +
      "\">上一章</a> ← <a href=\"./\">章节目录</a> → <a href=\"" +
      (number < book.chapters.size() ? std::to_string(number + 1) + ".html" : std::string("./")) +
      "\">下一章</a></div>\n";
  std::string html = PageHead(chapter.title + " - " + book.title, book.gbk);
  html += "<div class=\"bookname\"><h1>" + HtmlEscape(chapter.title) + "</h1></div>\n" + nav +
          "<div id=\"content\">";
  for (size_t p = 0; p < chapter.paragraphs.size(); ++p) {
    html += "&nbsp;&nbsp;&nbsp;&nbsp;" + HtmlEscape(chapter.paragraphs[p]) + "<br /><br />\n";
    // The ad follows the paragraph at index size/2. With 6 or 7 paragraphs that is index 3, so the
    // ad comes after the fourth paragraph.
    if (p == chapter.paragraphs.size() / 2) {
      html += "&nbsp;&nbsp;&nbsp;&nbsp;" + std::string(kDemoContentAd) + "<br /><br />\n";
    }
  }
  html += "</div>\n<script>read_end();</script>\n" + nav;
  return Finish(html + kPageFoot, book.gbk);
}

// "12" -> 12; anything that is not a small decimal number -> -1.
int ParseNumber(std::string_view s) {
  // At most 4 digits, so the value stays below 10000 and cannot overflow. Leading zeros are
  // accepted ("03" gives 3), and -1 matches no book id and no chapter number.
  if (s.empty() || s.size() > 4) return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

const std::vector<DemoBook>& DemoBooks() {
  // Built once on the first call; a function-local static is initialised thread-safely. The vector
  // is never changed afterwards, so pointers into it stay valid for the rest of the run.
  static const std::vector<DemoBook> books = {
      MakeBook(1, "青山夜话", "林远", "山中小镇的一个雨夜，少年收到一封没有署名的旧信。", false, 6),
      MakeBook(2, "星河渡口", "苏晴", "渡口的船夫每晚都在等一位不会回来的客人。", true, 5),
      MakeBook(3, "长夜灯火", "周明", "一盏油灯，一间茶馆，一条走不完的长街。", true, 4),
      MakeBook(4, "春风集市", "陈一", "集市上的人来来往往，每个人都带着自己的故事。", false, 3),
  };
  return books;
}

const DemoBook* FindDemoBook(int id) {
  for (const DemoBook& book : DemoBooks()) {
    if (book.id == id) return &book;
  }
  return nullptr;
}

std::vector<const DemoBook*> SearchDemoBooks(std::string_view query) {
  std::vector<const DemoBook*> found;
  for (const DemoBook& book : DemoBooks()) {
    // A book matching in several fields is listed once, in the order of DemoBooks.
    if (ContainsFolded(book.title, query) || ContainsFolded(book.author, query) ||
        ContainsFolded(book.intro, query)) {
      found.push_back(&book);
    }
  }
  return found;
}

std::optional<DemoPage> RenderDemoPage(std::string_view path, std::string_view query) {
  if (path.empty() || path == "index.html") return HomePage();
  if (path == "search") return SearchPage(query);
  constexpr std::string_view kBook = "book/";
  // Trace of "book/2/3.html": after the prefix goes, the id is "2" and rest is "3.html", whose
  // digits give 3, within book 2's 5 chapters. "book/2" has no slash and finds nothing;
  // "book/2/x/3.html" finds nothing because ParseNumber("x/3") gives -1.
  if (path.substr(0, kBook.size()) != kBook) return std::nullopt;
  path.remove_prefix(kBook.size());
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const DemoBook* book = FindDemoBook(ParseNumber(path.substr(0, slash)));
  if (book == nullptr) return std::nullopt;
  std::string_view rest = path.substr(slash + 1);
  if (rest.empty() || rest == "index.html") return IndexPage(*book);
  constexpr std::string_view kHtml = ".html";
  // Rejects a bare ".html" as well as any other ending.
  if (rest.size() <= kHtml.size() || rest.substr(rest.size() - kHtml.size()) != kHtml) {
    return std::nullopt;
  }
  const int number = ParseNumber(rest.substr(0, rest.size() - kHtml.size()));
  if (number < 1 || static_cast<size_t>(number) > book->chapters.size()) return std::nullopt;
  return ChapterPage(*book, static_cast<size_t>(number));
}

std::vector<std::string> DemoBookLines(const DemoBook& book) {
  // The lines stay UTF-8 even for a GBK book, and kDemoContentAd is not among them.
  std::vector<std::string> lines = {book.title, "作者：" + book.author};
  for (const DemoChapter& chapter : book.chapters) {
    lines.push_back(chapter.title);
    lines.insert(lines.end(), chapter.paragraphs.begin(), chapter.paragraphs.end());
  }
  return lines;
}

}  // namespace leafcast::service
