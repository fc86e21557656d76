/*
 * Tests Split and SplitToStrings. A plain separator splits case-sensitively and keeps empty pieces
 * at both ends and between adjacent separators. A slash literal with something after its closing
 * slash makes the separator a regex, caseless unless known flags are given. Empty input still
 * yields one empty piece.
 */
#include "text/split.h"

#include <gtest/gtest.h>

namespace leafcast {
namespace {

TEST(SplitTest, PlainSeparator) {
  struct Case {
    const char16_t* source;
    const char16_t* separator;
    TArrStr expected;
  };
  const Case cases[] = {
      {u"a||b||c", u"||", {u"a", u"b", u"c"}},
      {u"||a", u"||", {u"", u"a"}},
      {u"a||b||", u"||", {u"a", u"b", u""}},
      {u"a||||b", u"||", {u"a", u"", u"b"}},
      {u"", u"||", {u""}},
      {u"abc", u"", {u"abc"}},
      {u"aXbxc", u"x", {u"aXb", u"c"}},  // case-sensitive
      {u"a|||b", u"||", {u"a", u"|b"}},
      {u"/a/", u"/", {u"", u"a", u""}},
  };
  // Both functions must agree. In "a|||b" the leftmost "||" is taken first, which leaves "|b".
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.source, c.separator), c.expected) << TextToUtf8(c.source);
    EXPECT_EQ(SplitToStrings(c.source, c.separator), c.expected) << TextToUtf8(c.source);
  }
}

TEST(SplitTest, SlashDelimitedSeparatorIsAPattern) {
  EXPECT_EQ(Split(u"a1b22c", u"/\\d+/i"), (TArrStr{u"a", u"b", u"c"}));
  EXPECT_EQ(Split(u"aXbxc", u"/x/z"), (TArrStr{u"a", u"b", u"c"}));  // no flags: caseless
  EXPECT_EQ(Split(u"a/x/b", u"/x/"), (TArrStr{u"a", u"b"}));  // nothing after the slash: plain
  // A known flag replaces the caseless default: "/x/m" is case-sensitive, so "X" is not a
  // separator.
  EXPECT_EQ(Split(u"aXbxc", u"/x/m"), (TArrStr{u"aXb", u"c"}));
  EXPECT_EQ(Split(u"abc", u"/\\d/i"), (TArrStr{u"abc"}));
  EXPECT_EQ(Split(u"", u"/\\d/i"), (TArrStr{u""}));
  // Matches at the start and end give empty first and last pieces.
  EXPECT_EQ(Split(u"1a2", u"/\\d/i"), (TArrStr{u"", u"a", u""}));
  EXPECT_EQ(Split(u"\u4e2d1\u6587", u"/\\d/i"), (TArrStr{u"\u4e2d", u"\u6587"}));
  EXPECT_THROW(Split(u"abc", u"/(/i"), RegexError);
}

// The unknown flag "q" leaves the default options on the lent object. The next call with "/-/s"
// sets preSingleLine alone.
TEST(SplitTest, LentObject) {
  TRegExp re;
  EXPECT_EQ(Split(u"a,b;c", u"/[,;]/q", &re), (TArrStr{u"a", u"b", u"c"}));
  EXPECT_EQ(re.RegEx(), "[,;]");
  EXPECT_EQ(re.Options(), preCaseLess | preMultiLine);
  EXPECT_EQ(Split(u"x-y", u"/-/s", &re), (TArrStr{u"x", u"y"}));
  EXPECT_EQ(re.Options(), preSingleLine);
}

}  // namespace
}  // namespace leafcast
