/*
 * Pins how GetMidStr cuts out the text between two markers, and how CutStr picks between cutting
 * by length and cutting by marker. GetMidStr finds the start marker and the end marker each from
 * the beginning of the source. Its skip flag decides the result when no end marker is given.
 * CutStr cuts by length only when its second argument is a 32-bit integer and treats other types
 * as a start marker.
 */
#include "library/mid_str.h"

#include <gtest/gtest.h>

namespace leafcast {
namespace {

struct MidCase {
  const char16_t* source;
  const char16_t* start;
  const char16_t* over;
  bool skip;
  const char16_t* expected;
};

TEST(GetMidStr, Table) {
  // When OverStr is empty, skip true returns the rest after the start marker minus its last
  // character, and skip false returns empty; an empty start marker gives empty.
  const MidCase cases[] = {
      {u"<b>x</b>", u"<b>", u"</b>", false, u"x"},
      {u"</b><b>x", u"<b>", u"</b>", false, u""},  // OverStr searched from the start
      {u"<b>xyz", u"<b>", u"</b>", false, u""},
      {u"<b>xyz", u"<b>", u"</b>", true, u"xy"},  // rest minus its last character
      {u"<b>xyz", u"", u"</b>", true, u""},
      {u"a<b>xyz", u"<b>", u"", true, u"xy"},
      {u"a<b>xyz", u"<b>", u"", false, u""},
      {u"<b>", u"<b>", u"", true, u""},
      {u"<b>z", u"<b>", u"", true, u""},
      {u"<b></b>", u"<b>", u"</b>", false, u""},
      {u"[a][b]", u"[", u"]", false, u"a"},
      {u"", u"[", u"]", true, u""},
      {u"x<b><b>y</b>", u"<b>", u"</b>", false, u"<b>y"},
  };
  for (const MidCase& c : cases) {
    EXPECT_EQ(GetMidStr(c.source, c.start, c.over, c.skip), c.expected)
        << TextToUtf8(c.source) << " / " << TextToUtf8(c.start) << " / " << TextToUtf8(c.over);
  }
}

// A length at or past the text's size returns it without the suffix, and 0 gives just the suffix
// for non-empty text. A negative length with no suffix gives empty. GBK bytes are decoded before
// characters are counted.
TEST(CutStr, IntegerSecondArgumentCutsByLength) {
  EXPECT_EQ(CutStr(Variant(u"abcdef"), Variant(int32_t{3}), u"", false), u"abc");
  EXPECT_EQ(CutStr(Variant(u"abcdef"), Variant(int32_t{3}), u"...", false), u"abc...");
  EXPECT_EQ(CutStr(Variant(u"abc"), Variant(int32_t{3}), u"...", false), u"abc");
  EXPECT_EQ(CutStr(Variant(u"abc"), Variant(int32_t{9}), u"...", false), u"abc");
  EXPECT_EQ(CutStr(Variant(u"abcdef"), Variant(int32_t{0}), u"...", false), u"...");
  EXPECT_EQ(CutStr(Variant(u"abcdef"), Variant(int32_t{-4}), u"", false), u"");
  EXPECT_EQ(CutStr(Variant(u""), Variant(int32_t{0}), u"...", false), u"");
  // A GBK byte string is cut by characters, not bytes.
  ByteString gbk{TextToAnsi(T("中文字")), kCodePageGbk};
  EXPECT_EQ(CutStr(Variant(gbk), Variant(int32_t{2}), u"", false), T("中文"));
}

TEST(CutStr, AnyOtherSecondArgumentIsAMarker) {
  EXPECT_EQ(CutStr(Variant(u"[a]"), Variant(u"["), u"]", false), u"a");
  // A numeric text, a double and a 64-bit integer are markers, not lengths.
  EXPECT_EQ(CutStr(Variant(u"x3yz"), Variant(u"3"), u"z", false), u"y");
  EXPECT_EQ(CutStr(Variant(u"x3yz"), Variant(3.0), u"z", false), u"y");
  EXPECT_EQ(CutStr(Variant(u"x3yz"), Variant(int64_t{3}), u"z", false), u"y");
  // A number is cut as its text: the rest after '2' is '345', and skip true with no end marker
  // drops the last character, giving '34'.
  EXPECT_EQ(CutStr(Variant(int32_t{12345}), Variant(u"2"), u"", true), u"34");
}

}  // namespace
}  // namespace leafcast
