/*
 * Checks the library's general-purpose helpers directly on Variant and Text values, with no script
 * engine involved. Most cases pin exact outputs, including empty inputs and mixed variant types.
 * The random and clock-based helpers are checked instead by repeated sampling, or against the
 * system clock within a tolerance.
 */
#include "library/general_functions.h"

#include <gtest/gtest.h>
#include <time.h>

#include <set>

#include "library/function_error.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

// The joiner goes only between elements, so a single element or an empty list gets no joiner at
// all.
TEST(Implode, JoinsWithoutATrailingJoiner) {
  EXPECT_EQ(Implode(u"-", {Variant(u"a"), Variant(u"b"), Variant(u"c")}), u"a-b-c");
  EXPECT_EQ(Implode(u"||", {}), u"");
  EXPECT_EQ(Implode(u"", {Variant(u"a"), Variant(u"b")}), u"ab");
  // Numbers join by their text form; a byte string by its text.
  EXPECT_EQ(Implode(u",", {Variant(int32_t{1}), Variant(2.5),
                           Variant(ByteString{TextToUtf8(T("中")), kCodePageUtf8})}),
            T("1,2.5,中"));
  EXPECT_EQ(Implode(u"--", {Variant(u"")}), u"");
}

// icase set means case-insensitive matching, and iglobal set means every occurrence. An empty
// old_str leaves the source unchanged. Matches are taken left to right without re-scanning
// replaced text, so 'aaaa' with 'aa' to 'a' gives 'aa'. Case folding reaches beyond ASCII: the
// pattern É also matches é.
TEST(Replace, FlagsAndEdges) {
  const struct {
    const char16_t* source;
    const char16_t* old_str;
    const char16_t* to;
    bool icase;
    bool iglobal;
    const char16_t* expected;
  } cases[] = {
      {u"aAa", u"a", u"x", true, true, u"xxx"},
      {u"aAa", u"a", u"x", false, true, u"xAx"},
      {u"aAa", u"a", u"x", true, false, u"xAa"},
      {u"AaA", u"a", u"x", false, false, u"AxA"},
      {u"aAa", u"", u"x", true, true, u"aAa"},
      {u"", u"a", u"x", true, true, u""},
      {u"aaaa", u"aa", u"a", true, true, u"aa"},  // no overlap, no re-scan
      {u"\u00E9t\u00C9", u"\u00C9", u"e", true, true, u"ete"},
      {u"\u00E9t\u00C9", u"\u00C9", u"e", true, false, u"et\u00C9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceString(c.source, c.old_str, c.to, c.icase, c.iglobal), c.expected)
        << TextToUtf8(c.source) << " " << c.icase << c.iglobal;
  }
}

// Two bytes per UTF-16 unit, so one CJK character plus 'a' is 4.
TEST(ByteLength, CountsUtf16Bytes) {
  EXPECT_EQ(ByteLength(u""), 0);
  EXPECT_EQ(ByteLength(u"abc"), 6);
  EXPECT_EQ(ByteLength(T("中a")), 4);
}

// With b negative the value lies in 0..a-1, or is 0 when a is 1 or less. With a non-negative a and
// a width b, it lies in a..a+b-1, so 3,2 gives 3 or 4, and a width of 0 returns a itself. A
// negative a with a width falls back to 0..b-1.
TEST(Rand, SecondArgumentIsAWidth) {
  const struct {
    int32_t a;
    int32_t b;
    std::set<int32_t> allowed;
  } cases[] = {
      {1, -1, {0}},
      {0, -1, {0}},
      {3, 2, {3, 4}},
      {0, 2, {0, 1}},
      {10, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {-5, 2, {0, 1}},
      {-3, -1, {0}},
      {7, 0, {7}},
  };
  for (const auto& c : cases) {
    std::set<int32_t> seen;
    // 400 draws make it very likely that every allowed value appears, so the check covers both the
    // bounds and the full range.
    for (int i = 0; i < 400; ++i) seen.insert(RandomValue(c.a, c.b));
    EXPECT_EQ(seen, c.allowed) << c.a << "," << c.b;
  }
}

// The expected form is lowercase hex in the 8-4-4-4-12 layout, with dashes at 8, 13, 18 and 23,
// and a second call must differ.
TEST(GetGuid, HasTheGuidShapeAndVaries) {
  const Text a = RandomGuid();
  ASSERT_EQ(a.size(), 36u);
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(a[i], u'-');
    } else {
      EXPECT_NE(Text(u"0123456789abcdef").find(a[i]), Text::npos) << i;
    }
  }
  EXPECT_NE(RandomGuid(), a);
}

TEST(Time, TickCountAndTimestamp) {
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const uint32_t ticks = TickCount();
  // Ticks may trail the boot-time clock in milliseconds by at most one second, with both sides
  // reduced to 32 bits.
  EXPECT_LE(static_cast<uint32_t>(boot.tv_sec * 1000) - 1000, ticks);
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is seconds east of UTC, so this is the local wall-clock time read as UTC seconds,
  // which LocalTimestamp(0) must match within 2 s.
  const int64_t local_as_utc = now + local.tm_gmtoff;
  EXPECT_NEAR(static_cast<double>(LocalTimestamp(0)), static_cast<double>(local_as_utc), 2);
  // The argument -8 shifts the result by 8 × 3600 = 28800 seconds.
  EXPECT_NEAR(static_cast<double>(LocalTimestamp(0) - LocalTimestamp(-8)), 28800, 1);
}

// Backslashes are doubled before quotes are escaped. An input of backslash then quote therefore
// becomes two backslashes followed by backslash-quote.
TEST(SqlQuote, DoublesBackslashesFirst) {
  EXPECT_EQ(SqlQuote(u""), u"''");
  EXPECT_EQ(SqlQuote(u"O'Neil"), u"'O\\'Neil'");
  EXPECT_EQ(SqlQuote(u"\\"), u"'\\\\'");
  EXPECT_EQ(SqlQuote(u"\\'"), u"'\\\\\\''");
}

// Text, UTF-8 byte strings and numbers all come out as GBK-tagged byte strings; a UTF-8 byte
// string is decoded first, so it gives the same bytes as the equivalent text.
TEST(AnsiString, GivesGbkBytes) {
  EXPECT_EQ(AnsiString(Variant(T("中a"))), (ByteString{"\xD6\xD0"
                                                       "a",
                                                       kCodePageGbk}));
  const ByteString utf8{TextToUtf8(T("中")), kCodePageUtf8};
  EXPECT_EQ(AnsiString(Variant(utf8)), (ByteString{"\xD6\xD0", kCodePageGbk}));
  EXPECT_EQ(AnsiString(Variant(int32_t{42})), (ByteString{"42", kCodePageGbk}));
}

TEST(IntSort, SortsAsIntegers) {
  EXPECT_EQ(IntSort({Variant(int32_t{3}), Variant(int32_t{1}), Variant(int32_t{2})}),
            (VariantArray{Variant(int32_t{1}), Variant(int32_t{2}), Variant(int32_t{3})}));
  EXPECT_EQ(IntSort({Variant(u"10"), Variant(u"9"), Variant(2.0)}),
            (VariantArray{Variant(int32_t{2}), Variant(int32_t{9}), Variant(int32_t{10})}));
  EXPECT_THROW(IntSort({Variant(u"x")}), ConversionError);
  // A long sorted array must not exhaust the stack.
  VariantArray many;
  for (int32_t i = 0; i < 200000; ++i) many.emplace_back(i);
  EXPECT_EQ(IntSort(many), many);
}

// The needle is compared with each element as a variant. Numbers match their text form ('1',
// '2.5'), true matches 'true' but not 'yes', text matches case-sensitively, and empty text matches
// no number.
TEST(InArray, ComparesAsVariants) {
  const VariantArray texts{Variant(u"a"), Variant(u"b")};
  EXPECT_TRUE(InArray(u"b", texts));
  EXPECT_FALSE(InArray(u"B", texts));
  const VariantArray numbers{Variant(int32_t{1}), Variant(2.5)};
  EXPECT_FALSE(InArray(u"x", numbers));
  EXPECT_TRUE(InArray(u"1", numbers));
  EXPECT_TRUE(InArray(u"2.5", numbers));
  EXPECT_FALSE(InArray(u"", numbers));
  EXPECT_TRUE(InArray(u"true", {Variant(true)}));
  EXPECT_FALSE(InArray(u"yes", {Variant(true)}));
  EXPECT_FALSE(InArray(u"a", {}));
}

}  // namespace
}  // namespace leafcast
