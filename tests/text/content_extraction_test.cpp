/*
 * Tests AnalyzeContent, which takes page text, the page address, a score threshold and options and
 * returns the part judged to be the main text, turning image tags into [img=...] markers when an
 * address is given. Chapter builds a page with a menu, a title, twelve content paragraphs and a
 * footer; results are checked by plain searches or after HtmlToText. Marking is compared with
 * testing::MarkTagByTag, and diagnostics files, hostile pages and an article corpus are checked
 * too.
 */
#include "text/content_extraction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/tag_by_tag_marking.h"
#include "support/temp_folder.h"
#include "text/file_bytes.h"
#include "text/gzip.h"
#include "text/html_to_text.h"

namespace leafcast {
namespace {

// A chapter page: a menu of links, the chapter as one div of paragraphs,
// a footer with a copyright line.
std::string Chapter(const std::string& extra_body = "") {
  // The script holds "<div>" in a string, so the test also shows script text stays out of the
  // result even when it looks like markup.
  std::string page =
      "<html><head><title>t</title><script>var a='<div>';</script></head><body>\n"
      "<div class=\"nav\"><a href=\"/\">Home</a> <a href=\"/b\">Books</a> <a href=\"/c\">Top</a>"
      "</div>\n<div class=\"title\"><h1>Chapter One</h1></div>\n<div id=\"content\">";
  for (int i = 0; i < 12; ++i) {
    page += "<p>Line " + std::to_string(i) +
            " of the chapter, long enough to be the main text of the page.</p>\n";
  }
  page += extra_body;
  page +=
      "</div>\n<div class=\"foot\">Copyright 2024 Example, all rights reserved <a "
      "href=\"/x\">x</a></div>\n</body></html>";
  return page;
}

// Turns off diagnostic files, so only the test that asks for them writes any.
AnalyzeContentOptions Quiet() {
  AnalyzeContentOptions options;
  options.write_diagnostics = false;
  return options;
}

TEST(AnalyzeContent, PicksTheChapterRun) {
  const Text result = AnalyzeContent(Utf8ToText(Chapter()), u"", -1, Quiet());
  const std::string text = TextToUtf8(HtmlToText(result, 1));
  EXPECT_NE(text.find("Line 0 of the chapter"), std::string::npos) << text;
  EXPECT_NE(text.find("Line 11 of the chapter"), std::string::npos) << text;
  EXPECT_EQ(text.find("Home"), std::string::npos) << text;
  EXPECT_EQ(text.find("Copyright"), std::string::npos) << text;
  EXPECT_EQ(text.find("var a"), std::string::npos) << text;
}

TEST(AnalyzeContent, ThresholdsGivenByTheCaller) {
  const Text page = Utf8ToText(Chapter());
  EXPECT_EQ(AnalyzeContent(page, u"", 0, Quiet()), u"");  // score 0 lines are never main picks
  EXPECT_EQ(AnalyzeContent(u"", u"", -1, Quiet()), u"");
  // A large threshold picks every scored line except the copyright line.
  const std::string all = TextToUtf8(AnalyzeContent(page, u"", 100000, Quiet()));
  EXPECT_NE(all.find("Home"), std::string::npos);
  EXPECT_NE(all.find("Line 5"), std::string::npos);
  EXPECT_EQ(all.find("Copyright"), std::string::npos);
  // Plain text lines alone have no score: nothing for the automatic threshold.
  EXPECT_EQ(AnalyzeContent(u"just\r\nwords", u"", -1, Quiet()), u"");
}

TEST(AnalyzeContent, ImageMarkers) {
  const Text page = Utf8ToText(
      Chapter("<p>see <img src=\"pic/a.png\" alt=1> and <IMG src=\"pic/a.png\" alt=1> and <img "
              "src='/b.jpg'></p>"));
  const std::string marked = TextToUtf8(AnalyzeContent(page, u"http://h/book/1.html", -1, Quiet()));
  EXPECT_NE(marked.find("see [img=pic/a.png]http://h/book/pic/a.png[/img] and "
                        "[img=pic/a.png]http://h/book/pic/a.png[/img] and "
                        "[img=/b.jpg]http://h/b.jpg[/img]"),
            std::string::npos)
      << marked;
  // With an empty address the tags are left as they were.
  const std::string plain = TextToUtf8(AnalyzeContent(page, u"", -1, Quiet()));
  EXPECT_NE(plain.find("<img src=\"pic/a.png\" alt=1>"), std::string::npos) << plain;
}

// Pages dense in images: repeated tags in other cases (ASCII and not),
// attributes that hold other tags or marker text, addresses with "<" and
// ">", and tags that overlap. The markers must be what marking tag by tag
// gives, whichever way the routine takes.
TEST(AnalyzeContent, ImageMarkersAsTagByTag) {
  const std::vector<std::string> pieces = {"<img src=a.png>",
                                           "<IMG SRC=a.png>",
                                           "<img src=\"b/c.jpg\" alt=1>",
                                           "<img src='d.gif'>",
                                           "<img alt=\"<img src=e>\" src=f>",
                                           "<img src=\xC3\xA9.png>",
                                           "<img src=\xC3\x89.png>",
                                           "<\xC4\xB1mg src=a.png>",
                                           "<img alt=[img=x] src=g>",
                                           "<img src=h<i.png>",
                                           "<img src=j.png><img src=j.png>",
                                           " words ",
                                           "<img src=k",
                                           ">",
                                           "<img data-src=l src=m>"};
  // An address holding "<img": its marker, followed by the rest of the
  // page, makes a new occurrence of a later tag.
  std::vector<std::string> bodies = {
      "<p><img src=x<img> src=z> and <img]http://h/book/x<img/[/img] src=z></p>"};
  // A fixed seed gives 300 bodies of 1 to 14 pieces each, on top of the one written by hand.
  std::mt19937 random(23);
  for (int round = 0; round < 300; ++round) {
    std::string body = "<p>";
    const int n = 1 + static_cast<int>(random() % 14);
    for (int i = 0; i < n; ++i) body += pieces[random() % pieces.size()];
    bodies.push_back(body + "</p>");
  }
  for (const std::string& body : bodies) {
    const Text page = Utf8ToText(Chapter(body));
    // Threshold 100000 keeps every scored line, so the unmarked result holds all the pieces and
    // marking it tag by tag gives the expected markers.
    const Text unmarked = AnalyzeContent(page, u"", 100000, Quiet());
    ASSERT_EQ(AnalyzeContent(page, u"http://h/book/1.html", 100000, Quiet()),
              testing::MarkTagByTag(unmarked, u"http://h/book/1.html"))
        << body;
  }
}

// Diagnostics go into the folder named home, and asking for them must not change the result.
TEST(AnalyzeContent, DiagnosticsOnlyWhenAsked) {
  const testing::TempFolder home;
  AnalyzeContentOptions options = Quiet();
  const Text page = Utf8ToText(Chapter());
  const Text quiet = AnalyzeContent(page, u"", -1, options);
  EXPECT_FALSE(std::filesystem::exists(home / "a.txt"));
  options.write_diagnostics = true;
  EXPECT_EQ(AnalyzeContent(page, u"", -1, options), quiet);
  for (const char* name : {"a.txt", "a_.txt", "_b.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(home / name)) << name;
  }
  const std::string records = ReadFileBytes(home / "a_.txt");
  // The record for the content div's line must appear at the start of a line, after a CRLF.
  EXPECT_NE(records.find("\r\n13:1612:8:<div id=\"content\"><p>Line 0 of the chapter"),
            std::string::npos)
      << records;
}

// Three pages: an unclosed tag with 200000 mixed quotes, 500000 spaces, and 20000 hidden
// paragraphs each holding an image. The test passes if every call returns, with the automatic
// threshold and with 5.
TEST(AnalyzeContent, HostilePagesFinish) {
  std::string quotes = "<div x";
  for (int i = 0; i < 200000; ++i) quotes += (i % 3 == 0) ? "'" : (i % 3 == 1 ? "\"" : "a");
  std::string blanks = "<body>" + std::string(500000, ' ') + "<x>";
  std::string hidden;
  for (int i = 0; i < 20000; ++i)
    hidden += "<p style=display:none><img src=a" + std::to_string(i) + ">";
  for (const std::string& page : {quotes, blanks, hidden}) {
    AnalyzeContent(Utf8ToText(page), u"http://h/", -1, Quiet());
    AnalyzeContent(Utf8ToText(page), u"http://h/", 5, Quiet());
  }
  SUCCEED();
}

// Every page of the article corpus gives a result.
TEST(AnalyzeContent, CorpusPagesAllFinish) {
  // Skipped when the corpus folder is absent; each file is gunzipped and decoded by the text-file
  // rule.
  const std::filesystem::path dir = "/work/shared/corpora/article-extraction/html";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
  int pages = 0, with_text = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const Text page = DecodeTextFileBytes(GzipDecompress(ReadFileBytes(entry.path())));
    const Text content = AnalyzeContent(page, u"http://example.com/a/b.html", -1, Quiet());
    const Text text = HtmlToText(page, 2);
    ++pages;
    if (!content.empty() && !text.empty()) ++with_text;
  }
  // 181 pages are expected, and more than 150 of them must give both non-empty content and
  // non-empty plain text.
  EXPECT_EQ(pages, 181);
  EXPECT_GT(with_text, 150);
}

}  // namespace
}  // namespace leafcast
