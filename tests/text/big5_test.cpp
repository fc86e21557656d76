/*
 * Checks Big5ToGbk, which maps Big5 bytes to GBK bytes with traditional characters made
 * simplified; the table builds both byte strings through Encode from UTF-8 literals, and bytes
 * Big5 cannot read must come out as '?'.
 */
#include "text/big5.h"

#include <gtest/gtest.h>

#include <string>

namespace leafcast {
namespace {

TEST(Big5ToGbk, TraditionalBecomesSimplifiedGbk) {
  struct Case {
    const char* traditional;
    const char* simplified;
  } cases[] = {
      {"中國", "中国"},
      {"體育運動", "体育运动"},
      {"第一章 開始", "第一章 开始"},
      {"abc 123", "abc 123"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.simplified);
    Bytes big5 = Encode(T(c.traditional), kCodePageBig5);
    EXPECT_EQ(Big5ToGbk(big5), Encode(T(c.simplified), kCodePageGbk));
  }
  EXPECT_EQ(Big5ToGbk("\xA4\xA4\xB0\xEA"), "\xD6\xD0\xB9\xFA");
}

TEST(Big5ToGbk, InvalidBytesBecomeQuestionMarks) {
  // A lone lead byte and a byte that Big5 does not use.
  EXPECT_EQ(Big5ToGbk("a\xA4"), "a?");
  // The literal is split in two so that 'b', itself a hex digit, is not read as part of the "\xFF"
  // escape.
  std::string out = Big5ToGbk(
      "\xFF"
      "b");
  EXPECT_EQ(out.back(), 'b');
  EXPECT_NE(out.find('?'), std::string::npos);
}

}  // namespace
}  // namespace leafcast
