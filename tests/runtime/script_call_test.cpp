/*
 * Checks the argument readers of TfsMethodCall, built here by CallWith from a list of values.
 * TextArg, IntegerArg and BooleanArg apply the usual conversions and give empty, 0 or false for an
 * empty, null or absent argument, throwing ConversionError with a fixed message when a value will
 * not convert. BytesArg keeps a byte string's code page and turns text into GBK bytes, and
 * ArrayArg takes null or absent as empty but refuses other non-arrays.
 */
#include "runtime/script_call.h"

#include <gtest/gtest.h>

namespace leafcast {
namespace {

// A call holding `values` as its arguments, all declared.
TfsMethodCall CallWith(std::vector<Variant> values) {
  const int count = static_cast<int>(values.size());
  return TfsMethodCall(std::move(values), count);
}

TEST(TfsMethodCall, ReadersApplyTheOrdinaryConversions) {
  const TfsMethodCall call = CallWith({Variant(u"12"), Variant(2.5), Variant(true), Variant(),
                                       Variant(Null{}), Variant(u"0x1F"), Variant(u"TRUE")});
  struct Case {
    int index;
    Text text;
    int32_t integer;
    bool boolean;
  };
  // 2.5 reads as integer 2, True as 1 and the hex text 0x1F as 31; index 7 lies past the seven
  // values given.
  const Case cases[] = {
      {0, u"12", 12, true}, {1, u"2.5", 2, true},   {2, u"True", 1, true}, {3, u"", 0, false},
      {4, u"", 0, false},   {5, u"0x1F", 31, true}, {7, u"", 0, false},  // beyond the values given:
                                                                         // unassigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(call.TextArg(c.index), c.text);
    EXPECT_EQ(call.IntegerArg(c.index), c.integer);
    EXPECT_EQ(call.BooleanArg(c.index), c.boolean);
  }
  // Index 6 is checked only for text and boolean: TRUE in capitals still reads as true.
  EXPECT_EQ(call.TextArg(6), u"TRUE");
  EXPECT_TRUE(call.BooleanArg(6));
}

TEST(TfsMethodCall, ReadersThrowTheConversionMessage) {
  const TfsMethodCall call = CallWith({Variant(u"abc"), Variant(u"x1")});
  try {
    (void)call.IntegerArg(0);
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
  try {
    (void)call.BooleanArg(1);
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'x1' is not a valid boolean value");
  }
}

TEST(TfsMethodCall, BytesKeepTheirCodePageAndTextBecomesGbk) {
  const TfsMethodCall call =
      CallWith({Variant(ByteString{"\xe4\xb8\xad", kCodePageUtf8}), Variant(u"\u4e2d")});
  EXPECT_EQ(call.BytesArg(0).bytes, "\xe4\xb8\xad");
  EXPECT_EQ(call.BytesArg(0).code_page, kCodePageUtf8);
  // Text is encoded as GBK, so the same character comes back as two bytes instead of three, tagged
  // with the GBK code page.
  EXPECT_EQ(call.BytesArg(1).bytes, "\xd6\xd0");
  EXPECT_EQ(call.BytesArg(1).code_page, kCodePageGbk);
}

TEST(TfsMethodCall, ArrayArgTakesAMissingArrayAsEmpty) {
  const TfsMethodCall call = CallWith(
      {Variant(VariantArray{Variant(int32_t{1}), Variant(u"b")}), Variant(Null{}), Variant(u"")});
  ASSERT_EQ(call.ArrayArg(0).size(), 2u);
  EXPECT_EQ(call.ArrayArg(0)[1], Variant(u"b"));
  // Null at 1 and index 5 past the end both read as empty arrays, but an empty string is not an
  // array and throws.
  EXPECT_TRUE(call.ArrayArg(1).empty());
  EXPECT_TRUE(call.ArrayArg(5).empty());
  try {
    (void)call.ArrayArg(2);
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "Variant is not an array");
  }
}

}  // namespace
}  // namespace leafcast
