#include "library/mask_match.h"

#include <gtest/gtest.h>

namespace leafcast {
namespace {

Text Match(TextView source, TextView pattern, TextView contact = u"||") {
  return MaskMatch(source, pattern, contact, u"[*]", u"(*)");
}

TEST(MaskMatch, Table) {
  const struct {
    Text source;
    Text pattern;
    Text expected;
  } cases[] = {
      {u"<a href=x.htm>Ch 1</a>", u"href=(*)>(*)</a>", u"x.htm||Ch 1"},
      {u"abc", u"a(*)c", u"b"},
      {u"abc", u"A(*)C", u"b"},
      {u"aBc", u"a(*)c", u"B"},  // captures keep the source's case
      {u"abc", u"a[*]c", u""},   // no capture mask
      {u"abc", u"(*)c", u""},    // a mask at the start never matches
      {u"k1=red;k2=blue;", u"k1=(*);[*]k2=(*);", u"red||blue"},
      {u"a1b", u"a(*)b(*)c", u"1"},  // the source ran out after "b"
      {u"a1b2", u"a(*)b(*)c", u""},  // "c" not found
      {u"xAyBz", u"a(*)b(*)", u"y||z"},
      {u"xAyBz", u"a(*)b[*]", u"y"},
      {u"a1b", u"a(*)(*)b", u""},  // two masks side by side
      {u"ab", u"a(*)b", u""},      // an empty capture adds nothing to an empty result
      {u"xaybazb", u"a(*)b[*]a(*)b", u"y||z"},
      {u"abab", u"b(*)b", u"a"},
      {u"", u"a(*)b", u""},
      {u"abc", u"", u""},
      {T("标题：<b>第一章</b>"), T("<B>(*)</b>"), T("第一章")},
      {u"\u00C0xy", u"\u00E0(*)", u""},  // only ASCII letters fold
      {u"Axy", u"a(*)", u"xy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Match(c.source, c.pattern), c.expected)
        << TextToUtf8(c.source) << " with " << TextToUtf8(c.pattern);
  }
}

TEST(MaskMatch, ContactAndOwnMasks) {
  EXPECT_EQ(Match(u"k1=red;k2=blue;", u"k1=(*);[*]k2=(*);", u","), u"red,blue");
  EXPECT_EQ(MaskMatch(u"<i>1</i><i>2</i>", u"<i>{}</i>..<i>{}</i>", u"+", u"..", u"{}"), u"1+2");
  EXPECT_EQ(MaskMatch(u"abc", u"a(*)c", u"||", u"[*]", u""), u"");
  // A capture before an empty first piece keeps an empty first value.
  EXPECT_EQ(Match(u"a;b;", u"a(*);(*);"), u"b");
}

TEST(MaskMatch, AMaskThatIsABadExpressionGivesEmpty) {
  EXPECT_EQ(MaskMatch(u"abc", u"a/(/ic", u"|", u"[*]", u"/(/i"), u"");  // bad expression
}

TEST(MaskMatch, HostilePiecesStayFast) {
  // A naive search would compare each of the 2 MB positions against the
  // 100 000-unit piece; this must finish at once.
  const Text source(2'000'000, u'a');
  const Text pattern = Text(100'000, u'a') + u"b(*)c";
  EXPECT_EQ(Match(source, pattern), u"");
  EXPECT_EQ(Match(source + u"bXc", u"b(*)c"), u"X");
}

}  // namespace
}  // namespace leafcast
