#include "text/code_page.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace leafcast {
namespace {

struct RoundTrip {
  const char* utf8;
  int code_page;
  const char* bytes;
};

TEST(CodePage, EncodesAndDecodesEachCodePage) {
  const RoundTrip cases[] = {
      {"中文abc", kCodePageGbk,
       "\xD6\xD0\xCE\xC4"
       "abc"},
      {"中文", kCodePageBig5, "\xA4\xA4\xA4\xE5"},
      {"中文", kCodePageUtf8, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"plain", kCodePageAscii, "plain"},
      {"", kCodePageGbk, ""},
  };
  const std::pair<int, std::string> utf16[] = {
      {kCodePageUtf16Le, std::string("a\0-N", 4)},
      {kCodePageUtf16Be, std::string("\0aN-", 4)},
  };
  for (const auto& [code_page, bytes] : utf16) {
    EXPECT_EQ(Encode(u"a\u4E2D", code_page), bytes);
    EXPECT_EQ(Decode(bytes, code_page), u"a\u4E2D");
    EXPECT_EQ(Decode(bytes + "x", code_page), u"a\u4E2D");  // an odd last byte is dropped
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Encode(T(c.utf8), c.code_page), c.bytes);
    EXPECT_EQ(Decode(c.bytes, c.code_page), T(c.utf8));
  }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Encode(T("a中b"), kCodePageAscii), "a?b");
  EXPECT_EQ(Encode(T("x😀y"), kCodePageGbk).front(), 'x');
  EXPECT_EQ(Encode(u"a\xD800"
                   u"b",
                   kCodePageUtf8),
            "a?b");
  EXPECT_EQ(Encode(T("한"), kCodePageBig5), "?");
}

// UTF-8 buffers are sized from the text; text that is not well formed
// converts to more or fewer units than that and must still come out whole.
TEST(CodePage, Utf8ConversionsOfIllFormedText) {
  EXPECT_EQ(Decode("\x80\x80\x80\x80z", kCodePageUtf8), u"\uFFFD\uFFFD\uFFFD\uFFFDz");
  EXPECT_EQ(Decode("\xED\xA0\x80\xF0\x9F", kCodePageUtf8), u"\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Decode("a\xF0\x9F\x98\x80\xC3\xA9", kCodePageUtf8), T("a😀é"));
  EXPECT_EQ(Encode(Text(u"\xDC00\xD83D\xDE00") + char16_t(0xD800), kCodePageUtf8),
            "?\xF0\x9F\x98\x80?");
  EXPECT_EQ(Encode(Text(3000, char16_t(0xDC00)), kCodePageUtf8), std::string(3000, '?'));
}

TEST(CodePage, UnknownCodePageIsAnError) {
  EXPECT_THROW(Decode("x", 1252), std::invalid_argument);
  EXPECT_THROW(Encode(u"x", 437), std::invalid_argument);
}

TEST(CodePage, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8("abc"));
  EXPECT_TRUE(IsValidUtf8("\xE4\xB8\xAD"));
  EXPECT_FALSE(IsValidUtf8("\xD6\xD0"));          // GBK
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE4\xB8"));          // truncated
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

TEST(CodePage, TextFileRule) {
  EXPECT_EQ(DecodeTextFileBytes(std::string_view("\xFF\xFE"
                                                 "a\0"
                                                 "-N",
                                                 6)),
            u"a\u4E2D");
  EXPECT_EQ(DecodeTextFileBytes(std::string_view("\xFE\xFF\0a", 4)), u"a");
  EXPECT_EQ(DecodeTextFileBytes("\xEF\xBB\xBF"
                                "\xE4\xB8\xAD"),
            u"\u4E2D");
  EXPECT_EQ(DecodeTextFileBytes("\xE4\xB8\xAD"), u"\u4E2D");  // valid UTF-8 without a mark
  EXPECT_EQ(DecodeTextFileBytes("\xD6\xD0"), u"\u4E2D");      // otherwise GBK
  EXPECT_EQ(DecodeTextFileBytes("ascii"), u"ascii");
  EXPECT_EQ(DecodeTextFileBytes(""), u"");
}

}  // namespace
}  // namespace leafcast
