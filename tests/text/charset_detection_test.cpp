/*
 * Tests PageIsUtf8, which decides from a page's head and the HTTP charset parameter whether the
 * body is UTF-8, and DecodePageBody, which turns page bytes into text by the charset the caller
 * names, by detection when that name is "check" in any case, or by a byte order mark. Gbk builds
 * GBK bytes from a UTF-8 literal so the pages can hold real GBK text.
 */
#include "text/charset_detection.h"

#include <gtest/gtest.h>

#include <string>

namespace leafcast {
namespace {

std::string Gbk(const char* utf8) { return Encode(T(utf8), kCodePageGbk); }

TEST(CharsetDetection, TheHeadThenTheHttpParameterDecideWithGbkWinning) {
  struct Case {
    std::string body;
    const char16_t* http_charset;
    bool utf8;
  };
  const std::string filler(600, 'x');
  // A declaration after "</head>" does not count, a quoted value in the head is not taken alone,
  // and "gbk" or "gb2312" in either the head or the HTTP parameter makes the answer false even
  // when the other says UTF-8. Example of the 500-character limit: 490 GBK characters plus the 13
  // of "charset=utf-8" end at 503, past the limit, while 400 of them end at 413, within it.
  const Case cases[] = {
      {"<html><head><meta charset=utf-8></head>", u"", true},
      {"<HEAD><META CONTENT='text/html; CHARSET = UTF-8'></HEAD>", u"", true},
      {"<head></head><body>charset=utf-8</body>", u"", false},
      {"<head></head>", u"UTF-8", true},
      {"<head><meta charset=gbk></head>", u"utf-8", false},
      {"<head><meta charset=gb2312></head>", u"utf-8", false},
      {"<head><meta charset=utf-8></head>", u"GBK", false},
      {"<head><meta charset=utf-8></head>", u"x-gb2312-y", false},
      {"<head><meta charset=\"utf-8\"></head>", u"", false},
      {"<head><meta charset=\"utf-8\"></head>", u"utf-8", true},
      // Without "</head>" only the first 500 characters count.
      {"<meta charset=utf-8>" + filler, u"", true},
      {filler + "<meta charset=utf-8>", u"", false},
      // GBK characters count as one each: 400 of them take 800 bytes.
      {Encode(Text(400, u'中'), kCodePageGbk) + "charset=utf-8", u"", true},
      {Encode(Text(490, u'中'), kCodePageGbk) + "charset=utf-8", u"", false},
      {"<meta charset=utf-8>" + Gbk("中") + "</HEAD>", u"", true},
      {"", u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 80));
    EXPECT_EQ(PageIsUtf8(c.body, c.http_charset), c.utf8);
  }
}

TEST(CharsetDetection, DecodeByTheCharsetAsked) {
  const std::string utf8_page = "<head><meta charset=utf-8></head>中文";
  const std::string gbk_page = "<head></head>" + Gbk("中文");
  EXPECT_EQ(DecodePageBody(utf8_page, u"", u""), T(utf8_page));
  EXPECT_EQ(DecodePageBody(utf8_page, u"check", u""), T(utf8_page));
  EXPECT_EQ(DecodePageBody(gbk_page, u"CHECK", u""), T("<head></head>中文"));
  EXPECT_EQ(DecodePageBody(gbk_page, u"gbk", u"utf-8"), T("<head></head>中文"));
  EXPECT_EQ(DecodePageBody(gbk_page, u"GB2312", u""), T("<head></head>中文"));
  // A name that is neither UTF-8 nor a detection request still decodes the page as GBK.
  EXPECT_EQ(DecodePageBody(gbk_page, u"anything", u""), T("<head></head>中文"));
  EXPECT_NE(DecodePageBody(gbk_page, u"UTF-8", u""), T("<head></head>中文"));
  EXPECT_EQ(DecodePageBody("\xEF\xBB\xBF"
                           "a中",
                           u"utf-8", u""),
            T("a中"));
  // The UTF-16 little-endian mark wins over the UTF-8 asked for: four bytes, the mark then one
  // unit, give "a"; the length is passed because of the embedded zero byte.
  EXPECT_EQ(DecodePageBody(std::string("\xFF\xFE"
                                       "a\0",
                                       4),
                           u"UTF-8", u""),
            u"a");
  // Decoding as big5 returns the simplified form, not the traditional characters that were
  // encoded.
  EXPECT_EQ(DecodePageBody(Encode(T("繁體"), kCodePageBig5), u"big5", u""), T("繁体"));
}

}  // namespace
}  // namespace leafcast
