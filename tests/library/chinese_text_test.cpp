/*
 * Checks conversion between simplified and traditional characters in both directions, and
 * full-width to half-width folding. It also checks that these conversions work when called from
 * several threads at once. ASCII and empty input pass through unchanged.
 */
#include "library/chinese_text.h"

#include <gtest/gtest.h>

#include <thread>

namespace leafcast {
namespace {

TEST(ChineseText, SimplifiedAndTraditionalRoundTrip) {
  EXPECT_EQ(GbToBig(T("简体中文书")), T("簡體中文書"));
  EXPECT_EQ(BigToGb(T("簡體中文書")), T("简体中文书"));
  EXPECT_EQ(BigToGb(T("與")), T("与"));
  for (const Text& ascii : {Text(u"abc 123 !?"), Text()}) {
    EXPECT_EQ(GbToBig(ascii), ascii);
    EXPECT_EQ(BigToGb(ascii), ascii);
  }
}

// ASCII, an emoji surrogate pair and a lone surrogate must all come out with the same number of
// UTF-16 units as went in.
TEST(ChineseText, ResultKeepsTheInputLength) {
  const Text mixed = T("書a😀發b\xEF\xBC\xA1") + Text(1, u'\xD800') + u"z";
  EXPECT_EQ(BigToGb(mixed).size(), mixed.size());
  EXPECT_EQ(GbToBig(mixed).size(), mixed.size());
  EXPECT_EQ(BigToGb(mixed).substr(0, 1), T("书"));
}

TEST(ChineseText, FullToHalf) {
  EXPECT_EQ(FullToHalf(T("ＡＢＣ４５６")), u"ABC456");
  EXPECT_EQ(FullToHalf(T("中文，ａ　ｂ！")), T("中文,a b!"));
  EXPECT_EQ(FullToHalf(u"plain text"), u"plain text");
  EXPECT_EQ(FullToHalf(u""), u"");
}

TEST(ChineseText, EachThreadHasItsOwnTransliterator) {
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        if (GbToBig(T("书")) == T("書") && FullToHalf(T("１")) == u"1") ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  // Four threads times 50 iterations; every iteration must succeed.
  EXPECT_EQ(good.load(), 200);
}

}  // namespace
}  // namespace leafcast
