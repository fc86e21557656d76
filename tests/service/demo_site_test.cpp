/*
 * Checks the built-in demo novel site: search over the book list, the book data itself, chapter
 * and index pages rendered in each book's own encoding, paths the site rejects, the plain-line
 * export of a book, and the same pages served over HTTP through the service. The data tests call
 * DemoBooks, FindDemoBook, SearchDemoBooks and RenderDemoPage directly. The HTTP test uses
 * ServiceTest's Get on the /demo/ prefix.
 */
#include "service/demo_site.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service_fixture.h"
#include "text/code_page.h"

namespace leafcast::testing {
namespace {

using service::DemoBooks;
using service::FindDemoBook;
using service::RenderDemoPage;

// Keeps the order in which the search returned the books, so the expected id lists also check that
// order.
std::vector<int> Ids(const std::vector<const service::DemoBook*>& books) {
  std::vector<int> ids;
  for (const auto* b : books) ids.push_back(b->id);
  return ids;
}

TEST(DemoSite, SearchMatchesTitleAuthorAndIntro) {
  struct Case {
    std::string query;
    std::vector<int> ids;
  };
  // An empty query matches all four books, and a query with no match gives an empty list.
  const Case cases[] = {{"夜", {1, 3}}, {"", {1, 2, 3, 4}}, {"苏晴", {2}},
                        {"集市", {4}},  {"nothing", {}},    {"渡口的船夫", {2}}};
  for (const Case& c : cases) EXPECT_EQ(Ids(service::SearchDemoBooks(c.query)), c.ids) << c.query;
}

// Every book in both encodings must survive GBK, so the same text reaches a
// script whichever way it is served.
TEST(DemoSite, BooksHaveChaptersOfPlainGbkSafeText) {
  bool some_gbk = false, some_utf8 = false;
  for (const auto& book : DemoBooks()) {
    (book.gbk ? some_gbk : some_utf8) = true;
    ASSERT_GE(book.chapters.size(), 3u) << book.title;
    for (const auto& chapter : book.chapters) {
      EXPECT_GE(chapter.paragraphs.size(), 6u);
      for (const std::string& p : chapter.paragraphs) {
        EXPECT_FALSE(p.empty());
        EXPECT_EQ(p.find('<'), std::string::npos);
        // The paragraph must come back unchanged after encoding to GBK and decoding again.
        // Otherwise a GBK-served book would lose characters.
        EXPECT_EQ(TextToUtf8(Decode(Encode(Utf8ToText(p), kCodePageGbk), kCodePageGbk)), p);
      }
    }
  }
  EXPECT_TRUE(some_gbk && some_utf8);
  // Fixed seeds: the same book on every run.
  EXPECT_EQ(FindDemoBook(1)->chapters[0].title.rfind("第一章 ", 0), 0u);
  EXPECT_EQ(FindDemoBook(1)->chapters[0].title, DemoBooks()[0].chapters[0].title);
}

TEST(DemoSite, ChapterPagesCarryTheTextAmidClutterInTheBooksEncoding) {
  for (const auto& book : DemoBooks()) {
    // Renders chapter 2 of each book. The paragraphs checked below are chapters[1] because the
    // page numbers start at 1.
    const auto page = RenderDemoPage("book/" + std::to_string(book.id) + "/2.html", "");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->content_type, book.gbk ? "text/html; charset=gbk" : "text/html; charset=utf-8");
    // A GBK page holding Chinese text is not valid UTF-8, so this shows that the body really is
    // GBK bytes and not UTF-8 labelled as GBK.
    EXPECT_EQ(IsValidUtf8(page->body), !book.gbk) << book.title;
    const std::string html = book.gbk ? TextToUtf8(Decode(page->body, kCodePageGbk)) : page->body;
    EXPECT_NE(html.find(book.gbk ? "charset=gbk" : "charset=utf-8"), std::string::npos);
    EXPECT_NE(html.find("<h1>" + book.chapters[1].title + "</h1>"), std::string::npos);
    size_t at = html.find("<div id=\"content\">");
    ASSERT_NE(at, std::string::npos);
    // Each paragraph is searched for from where the previous one was found, starting at the
    // content div, so the paragraphs must appear in order.
    for (const std::string& p : book.chapters[1].paragraphs) {
      const size_t next = html.find(p, at);
      ASSERT_NE(next, std::string::npos) << p;
      at = next;
    }
    // The ad text, a script tag and the next-chapter link are the clutter around the chapter text.
    EXPECT_NE(html.find(service::kDemoContentAd), std::string::npos);
    EXPECT_NE(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("下一章"), std::string::npos);
  }
}

TEST(DemoSite, IndexPageListsTheChaptersInOrder) {
  const auto& book = *FindDemoBook(2);
  // Book 2 is served in GBK, so the page is decoded before its links are searched for.
  const auto page = RenderDemoPage("book/2/", "");
  ASSERT_TRUE(page);
  const std::string html = TextToUtf8(Decode(page->body, kCodePageGbk));
  size_t at = 0;
  // Chapter i is linked as "(i + 1).html", and each link is searched for after the previous one,
  // so the order is checked.
  for (size_t i = 0; i < book.chapters.size(); ++i) {
    const std::string link = "<dd><a href=\"" + std::to_string(i + 1) + ".html\">" +
                             book.chapters[i].title + "</a></dd>";
    const size_t next = html.find(link, at);
    ASSERT_NE(next, std::string::npos) << link;
    at = next;
  }
  // No sixth link exists, which holds only while book 2 has fewer than six chapters.
  EXPECT_EQ(html.find("<dd><a href=\"6.html\""), std::string::npos);
}

// The missing paths include a page 0, a number past the last chapter, a path with no trailing
// slash, wrong extensions, a non-numeric id and a path with "..". Each must render nothing.
TEST(DemoSite, PathsTheSiteDoesNotHaveGiveNothing) {
  const std::string missing[] = {"book/",         "book/9/", "book/1",           "book/1/0.html",
                                 "book/1/7.html", "book/x/", "book/1/a.html",    "book/1/1.htm",
                                 "book/01/../",   "nothing", "book/1/99999.html"};
  for (const std::string& path : missing) EXPECT_FALSE(RenderDemoPage(path, "")) << path;
  // The empty path is the site's front page, and index.html is another name for a book's index.
  EXPECT_TRUE(RenderDemoPage("", ""));
  EXPECT_TRUE(RenderDemoPage("book/1/index.html", ""));
}

TEST(DemoBookLines, AreTitleAuthorThenEachChapterTitleAndParagraphs) {
  const auto& book = *FindDemoBook(4);
  const auto lines = service::DemoBookLines(book);
  // Two header lines plus, for each chapter, one title line and its paragraphs.
  size_t expected = 2;
  for (const auto& c : book.chapters) expected += 1 + c.paragraphs.size();
  ASSERT_EQ(lines.size(), expected);
  EXPECT_EQ(lines[0], "春风集市");
  EXPECT_EQ(lines[1], "作者：陈一");
  EXPECT_EQ(lines[2], book.chapters[0].title);
  EXPECT_EQ(lines[3], book.chapters[0].paragraphs[0]);
  EXPECT_EQ(lines.back(), book.chapters.back().paragraphs.back());
}

TEST_F(ServiceTest, DemoSiteOverHttpSearchesInUtf8AndServesGbkBooks) {
  // The query is the percent-encoded UTF-8 form of the character in the comment. Both matching
  // books are listed, and book 2 is not.
  auto res = Get("/demo/search?q=%E5%A4%9C");  // 夜
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("<a href=\"/demo/book/1/\">青山夜话</a>"), std::string::npos);
  EXPECT_NE(res->body.find("<a href=\"/demo/book/3/\">长夜灯火</a>"), std::string::npos);
  EXPECT_EQ(res->body.find("/demo/book/2/"), std::string::npos);
  auto chapter = Get("/demo/book/3/1.html");
  ASSERT_TRUE(chapter);
  EXPECT_EQ(chapter->get_header_value("Content-Type"), "text/html; charset=gbk");
  // The HTTP body must match the direct rendering byte for byte, so the service sends GBK bytes
  // unchanged.
  EXPECT_EQ(chapter->body, RenderDemoPage("book/3/1.html", "")->body);
  auto missing = Get("/demo/book/3/9.html");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

}  // namespace
}  // namespace leafcast::testing
