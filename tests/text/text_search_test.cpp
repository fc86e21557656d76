/*
 * Checks that FindText and TextSearcher return exactly what the view's standard find returns. The
 * inputs are fixed edge cases and random two-letter strings. A second test checks that searching,
 * splitting and replacing stay fast on input built to make naive matching quadratic.
 */
#include "text/text_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "text/split.h"
#include "text/string_utils.h"

namespace leafcast {
namespace {

// The standard find sets the rules: an empty needle is found at from while from is at most the
// size, and gives npos past it. A needle longer than the haystack gives npos.
TEST(TextSearch, FindsWhatThePlainSearchFinds) {
  struct Case {
    const char16_t* haystack;
    const char16_t* needle;
    size_t from;
  };
  const Case cases[] = {
      {u"abcabc", u"abc", 0},
      {u"abcabc", u"abc", 1},
      {u"abcabc", u"abc", 4},
      {u"aaaa", u"aa", 3},
      {u"aaab", u"aab", 0},
      {u"ab", u"abc", 0},
      {u"", u"a", 0},
      {u"abc", u"", 2},
      {u"abc", u"", 4},
      {u"abc", u"c", 3},
      {u"x中文y中文", u"中文y", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.haystack) + " / " + TextToUtf8(c.needle));
    TextView haystack(c.haystack);
    EXPECT_EQ(FindText(haystack, c.needle, c.from), haystack.find(c.needle, c.from));
  }
  // Small alphabets give many partial matches, the case the fallback is for.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    Text haystack, needle;
    const size_t n = random() % 300, m = 1 + random() % 12;
    for (size_t i = 0; i < n; ++i) haystack.push_back(u'a' + random() % 2);
    for (size_t i = 0; i < m; ++i) needle.push_back(u'a' + random() % 2);
    // from can be up to n + 1, so starts at and past the end are covered.
    const size_t from = random() % (n + 2);
    // One searcher is built per needle; its Find must agree with find from the same start.
    const TextSearcher searcher(needle);
    ASSERT_EQ(searcher.Find(haystack, from), haystack.find(needle, from))
        << TextToUtf8(haystack) << " / " << TextToUtf8(needle) << " from " << from;
  }
}

// A page built against the plain search: "aaaa..." and a marker "aaa...ab".
// Quadratic searching takes many seconds here; linear ones take milliseconds.
TEST(TextSearch, AdversarialInputsStayLinear) {
  // Every page position matches the marker's 10,000 'a's before failing on 'b'. The five-second
  // bound at the end therefore catches quadratic work.
  const Text page(2'000'000, u'a');
  const Text marker = Text(10'000, u'a') + u"b";
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(FindText(page, marker), Text::npos);
  EXPECT_EQ(SplitToStrings(page, marker).size(), 1u);
  EXPECT_EQ(ReplaceText(page, marker, u"x").size(), page.size());
  const Text found = page + marker;
  // Appending the marker puts its only occurrence at page.size().
  EXPECT_EQ(FindText(found, marker), page.size());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace leafcast
