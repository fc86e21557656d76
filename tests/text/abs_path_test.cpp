/*
 * Tests AbsPath, which joins a link to a page address, against tables of expected results:
 * relative and absolute links, '..' past the root, and bases without a path. It then checks that
 * random and very long input does not throw, and that results stay equal when called repeatedly
 * and from four threads at once. ExtractUrlLastSegment is checked on its own at the end.
 */
#include "text/abs_path.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace leafcast {
namespace {

struct Case {
  const char* url;
  const char* path;
  const char* result;
};

void Check(const Case& c) {
  SCOPED_TRACE(std::string(c.url) + " + " + c.path);
  EXPECT_EQ(AbsPath(T(c.url), T(c.path)), T(c.result));
}

TEST(AbsPath, JoinsLinksToThePageAddress) {
  // As these rows expect, the base's last segment, query and fragment are dropped, and a last
  // segment without a dot gets a trailing slash even when it lies in the query. A '//' link stays
  // under the same host, backslashes become slashes and surrounding whitespace is trimmed.
  const Case cases[] = {
      {"http://h/a/b.html", "c.html", "http://h/a/c.html"},
      {"http://h/a/b.html", "../c.html", "http://h/c.html"},
      {"http://h/a/b.html", "/x/y.png", "http://h/x/y.png"},
      {"http://h/a/b.html", "?p=2", "http://h/a/b.html?p=2"},
      {"http://h/a/b.html", "d", "http://h/a/d/"},
      {"http://h/a/b.html", "http://o/z.jpg", "http://o/z.jpg"},
      {"http://h/a/b.html", "#top", "http://h/a/b.html#top"},
      {"http://h/a/b.html?q=1#f", "?p=2", "http://h/a/b.html?p=2"},
      {"http://h/a/b.html#f?x", "c.html", "http://h/a/c.html"},
      {"http://h/", "/x.png", "http://h/x.png"},
      {"http://h/", "x.png", "http://h/x.png"},
      {"http://h/a/b.html", "//c/x.js", "http://h/c/x.js"},
      {"https://h:8080/a/b/", "./c/./d.txt", "https://h:8080/a/b/c/d.txt"},
      {"http://h/a/b.html", "sub/list.php?id=3&p=a/b", "http://h/a/sub/list.php?id=3&p=a/b/"},
      {"http://h/a/b.html", "list.php?id=3", "http://h/a/list.php?id=3"},
      {"ftp://h/pub/", "f.zip", "ftp://h/pub/f.zip"},
      {"http://h/a/b.html", "..\\img\\p.gif", "http://h/img/p.gif"},
      {"  http://h/a/b.html \r\n", "\t c.html ", "http://h/a/c.html"},
      {"http://h/a/b.html", "第一章.html", "http://h/a/第一章.html"},
      {"http://h/a/b.html", "", "http://h/a/"},
  };
  for (const auto& c : cases) Check(c);
}

TEST(AbsPath, AbsoluteLinksAreReturnedAsTheyAre) {
  // A scheme or drive prefix makes the link come back as it is, trimmed and with backslashes as
  // slashes; its '..' stays.
  const Case cases[] = {
      {"http://h/a/b.html", "a:b.html", "a:b.html"},
      {"http://h/a/b.html", "mailto:x@y", "mailto:x@y"},
      {"http://h/a/b.html", "javascript:void(0)", "javascript:void(0)"},
      {"http://h/a/b.html", "C:\\dir\\f.txt", "C:/dir/f.txt"},
      {"http://h/a/b.html", " https://o/../z ", "https://o/../z"},
      // A colon beyond the first 15 characters does not make a link absolute.
      {"http://h/a/b.html", "abcdefghijklmno:p.html", "http://h/a/abcdefghijklmno:p.html"},
  };
  for (const auto& c : cases) Check(c);
}

TEST(AbsPath, DotSegmentsStopAtTheRoot) {
  // '..' never climbs above the host, the root of a file path or a drive: 'C:/books/list.html'
  // with '../../x.txt' gives 'C:/x.txt'.
  const Case cases[] = {
      {"http://h/a/b.html", "../../../c.html", "http://h/c.html"},
      {"http://h/a.html", "../x/../y.html", "http://h/y.html"},
      {"http://h/x/", "../../a/../b.html", "http://h/b.html"},
      {"/srv/www/page.html", "../img/a.png", "/srv/img/a.png"},
      {"C:/books/list.html", "../../x.txt", "C:/x.txt"},
      // Without a prefix, leading ".." segments are dropped.
      {"", "../x.png", "/x.png"},
  };
  for (const auto& c : cases) Check(c);
}

TEST(AbsPath, BasesWithoutPathOrAddress) {
  // An empty base acts as the root, except that a query alone comes back unchanged. A base with no
  // slash after its host gets one, and 'page.html' alone counts as a last segment and is dropped.
  const Case cases[] = {
      {"", "c.html", "/c.html"},
      {"", "chapter", "/chapter/"},
      {"", "?p=1", "?p=1"},
      {"http://h", "c.html", "http://h/c.html"},
      {"http://h", "/c.html", "http://h/c.html"},
      {"page.html", "c.html", "/c.html"},
      {"", "", "/"},
  };
  for (const auto& c : cases) Check(c);
}

TEST(AbsPath, NeverThrowsOnArbitraryInput) {
  // The fixed seed makes every run try the same inputs.
  std::mt19937 rng(3);
  const char16_t alphabet[] = u"/\\.?#:%a1 \n\u4E2D";
  for (int round = 0; round < 2000; ++round) {
    Text url, path;
    // rng() % 13 can also pick the array's terminating null character, so embedded nulls are tried
    // too.
    for (int i = rng() % 24; i > 0; --i) url.push_back(alphabet[rng() % 13]);
    for (int i = rng() % 24; i > 0; --i) path.push_back(alphabet[rng() % 13]);
    EXPECT_NO_THROW(AbsPath(url, path));
  }
  // 100000 slashes and 50000 dots check that very long input does not throw.
  EXPECT_NO_THROW(AbsPath(Text(100000, u'/'), Text(50000, u'.') + u"/x"));
}

// The compiled patterns are reused: calls after each other and on several
// threads at once give what a first call gives.
TEST(AbsPath, RepeatedAndConcurrentCallsAgree) {
  std::mt19937 rng(11);
  const char16_t alphabet[] = u"/\\.?#:a1";
  std::vector<std::pair<Text, Text>> inputs = {{u"http://h/a/b.html", u"../c/./d.html"},
                                               {u"http://h/a/b", u"/x//y"},
                                               {u"http://h", u"?q=1"},
                                               {u"ftp://h/a/", u"b/c"},
                                               {u"c:/dir/f.txt", u"../g"},
                                               {u"http://h/a.b/c", u"d#frag"}};
  for (int i = 0; i < 300; ++i) {
    Text url = u"http://h/", path;
    for (int n = rng() % 12; n > 0; --n) url.push_back(alphabet[rng() % 9]);
    for (int n = rng() % 12; n > 0; --n) path.push_back(alphabet[rng() % 9]);
    inputs.emplace_back(url, path);
  }
  std::vector<Text> expected;
  // Results are taken on one thread first, as the reference the threads must match.
  for (const auto& [url, path] : inputs) expected.push_back(AbsPath(url, path));
  EXPECT_EQ(expected[0], u"http://h/c/d.html");
  // The '//' collapses to one slash, and 'y', having no dot, gets a trailing slash.
  EXPECT_EQ(expected[1], u"http://h/x/y/");
  // One counter per thread, so no two threads write the same element.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < inputs.size(); ++i) {
          if (AbsPath(inputs[i].first, inputs[i].second) != expected[i]) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(ExtractUrlLastSegment, TextAfterTheLastSlash) {
  EXPECT_EQ(ExtractUrlLastSegment(u"http://h/a/b.html"), u"b.html");
  EXPECT_EQ(ExtractUrlLastSegment(u"http://h/a/"), u"");
  EXPECT_EQ(ExtractUrlLastSegment(u"noslash"), u"noslash");
  EXPECT_EQ(ExtractUrlLastSegment(u""), u"");
}

}  // namespace
}  // namespace leafcast
