/*
 * Checks AsInteger and AsBoolean against a table of Variant kinds and values, and checks that a
 * failed integer conversion throws ConversionError whose message quotes the value as VariantToText
 * renders it.
 */
#include "text/variant_convert.h"

#include <gtest/gtest.h>

namespace leafcast {
namespace {

TEST(VariantConvert, IntegerTable) {
  // Empty and Null give 0; text is trimmed and reads '$' and '0x' as hex prefixes; fractions round
  // half to even, so 2.5 gives 2, 3.5 gives 4 and "-1.5" gives -2.
  const std::pair<Variant, int32_t> cases[] = {
      {Variant(), 0},
      {Variant(Null{}), 0},
      {Variant(true), 1},
      {Variant(int32_t{-7}), -7},
      {Variant(int64_t{2147483647}), 2147483647},
      {Variant(2.5), 2},  // halves to even
      {Variant(3.5), 4},
      {Variant(u" 42 "), 42},
      {Variant(u"$FF"), 255},
      {Variant(u"0x10"), 16},
      {Variant(u"-1.5"), -2},
      {Variant(u""), 0},
      {Variant(ByteString{"12", kCodePageGbk}), 12},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(AsInteger(value), expected) << TextToUtf8(VariantToText(value));
  }
}

TEST(VariantConvert, IntegerFailuresNameTheValue) {
  for (const Variant& bad :
       {Variant(u"x"), Variant(u"1x"), Variant(int64_t{1} << 40), Variant(1e300), Variant(u"0x")}) {
    try {
      AsInteger(bad);
      ADD_FAILURE() << "no error for " << TextToUtf8(VariantToText(bad));
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()),
                "'" + TextToUtf8(VariantToText(bad)) + "' is not a valid integer value");
    }
  }
}

TEST(VariantConvert, BooleanTable) {
  // Words match regardless of case after trimming, while numbers and numeric text are true when
  // nonzero, so 0.5 is true and is not rounded first.
  const std::pair<Variant, bool> cases[] = {
      {Variant(), false},     {Variant(u"TRUE"), true}, {Variant(u" false "), false},
      {Variant(u"0"), false}, {Variant(u"2"), true},    {Variant(int32_t{0}), false},
      {Variant(0.5), true},   {Variant(u""), false},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(AsBoolean(value), expected) << TextToUtf8(VariantToText(value));
  }
  EXPECT_THROW(AsBoolean(Variant(u"yes")), ConversionError);
}

}  // namespace
}  // namespace leafcast
