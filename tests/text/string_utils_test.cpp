/*
 * Tests four helpers. IndexOfText looks items up with ASCII-only case folding. ReplaceText
 * replaces left to right, ignoring case beyond ASCII too. HasHighChars checks for characters above
 * 176. DateTimeToUnixTime turns a day count into Unix seconds with half-to-even rounding, and
 * raises std::out_of_range for values it cannot convert.
 */
#include "text/string_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace leafcast {
namespace {

// The first equal entry wins, so the duplicate "lg" gives 1. An empty needle matches only an empty
// entry.
TEST(IndexOfTextTest, AsciiCaseOnly) {
  const std::vector<Text> items = {u"gb", u"lg", u"\u00e9t\u00e9", u"lg"};
  EXPECT_EQ(IndexOfText(u"LG", items), 1);
  EXPECT_EQ(IndexOfText(u"Gb", items), 0);
  EXPECT_EQ(IndexOfText(u"\u00e9t\u00e9", items), 2);
  EXPECT_EQ(IndexOfText(u"\u00c9T\u00c9", items), -1);  // no folding beyond ASCII
  EXPECT_EQ(IndexOfText(u"l", items), -1);
  EXPECT_EQ(IndexOfText(u"", items), -1);
  EXPECT_EQ(IndexOfText(u"", std::vector<Text>{u"x", u""}), 1);
  EXPECT_EQ(IndexOfText(u"a", std::vector<Text>{}), -1);
}

// The search resumes after each inserted text, so "aaa" with "a" to "aa" ends with six letters
// instead of looping. An empty old pattern leaves the text as it was.
TEST(ReplaceTextTest, CaseInsensitiveLeftToRight) {
  struct Case {
    const char16_t* s;
    const char16_t* old_pattern;
    const char16_t* new_pattern;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"Hello hello HELLO", u"hello", u"x", u"x x x"},
      {u"aaa", u"a", u"aa", u"aaaaaa"},  // continues after each replacement
      {u"aaaa", u"aa", u"b", u"bb"},
      {u"abc", u"", u"x", u"abc"},
      {u"abc", u"abcd", u"x", u"abc"},
      {u"", u"a", u"x", u""},
      {u"\u0444\u0410\u0439\u043b", u"\u0424\u0430\u0419\u041b", u"file", u"file"},  // Cyrillic
      {u"Stra\u00dfe", u"STRASSE", u"x", u"Stra\u00dfe"},  // ß keeps its length
      {u"\U00010428x", u"\U00010400", u"y", u"yx"},        // beyond the BMP
      {u"\u4e2d\u6587", u"\u6587", u"!", u"\u4e2d!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceText(c.s, c.old_pattern, c.new_pattern), c.expected) << TextToUtf8(c.s);
  }
}

// 176 is the highest value that still counts as low; 177 is the first high one.
TEST(HasHighCharsTest, Threshold) {
  EXPECT_FALSE(HasHighChars(u""));
  EXPECT_FALSE(HasHighChars(u"plain ascii ~\x7f"));
  EXPECT_FALSE(HasHighChars(Text(u"a") + char16_t{176}));
  EXPECT_TRUE(HasHighChars(Text(u"a") + char16_t{177}));
  EXPECT_TRUE(HasHighChars(u"\u4e2d"));
}

// Day 25569 maps to 0, and each day adds 86400 seconds, so 25569.5 is 43200.
TEST(DateTimeToUnixTimeTest, RoundsHalfToEven) {
  EXPECT_EQ(DateTimeToUnixTime(25569.0), 0);
  EXPECT_EQ(DateTimeToUnixTime(25569.5), 43200);
  EXPECT_EQ(DateTimeToUnixTime(25568.0), -86400);
  EXPECT_EQ(DateTimeToUnixTime(45000.0), (45000LL - 25569) * 86400);
  // 1/256 day is exactly 337.5 s: ties go to the even second.
  EXPECT_EQ(DateTimeToUnixTime(25569.0 + 1.0 / 256), 338);
  // 3/256 day is 1012.5 seconds, and the tie rounds down to the even 1012.
  EXPECT_EQ(DateTimeToUnixTime(25569.0 + 3.0 / 256), 1012);
  EXPECT_EQ(DateTimeToUnixTime(25569.0 - 1.0 / 256), -338);
  // 0.6/86400 day is 0.6 seconds, which rounds up to 1.
  EXPECT_EQ(DateTimeToUnixTime(25569.0 + 0.6 / 86400), 1);
  EXPECT_THROW(DateTimeToUnixTime(std::nan("")), std::out_of_range);
  EXPECT_THROW(DateTimeToUnixTime(std::numeric_limits<double>::infinity()), std::out_of_range);
  EXPECT_THROW(DateTimeToUnixTime(1e300), std::out_of_range);
}

}  // namespace
}  // namespace leafcast
