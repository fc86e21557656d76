/*
 * Checks how HeaderList parses, prints and looks up header text, how HttpResponse fills its fields
 * from a status line and header lines, and how ParseStatusCode rejects anything but an HTTP status
 * line with a three-digit code. Each test feeds literal lines and compares the parsed fields.
 */
#include "net/header_list.h"

#include <gtest/gtest.h>

#include "net/http_response.h"

namespace leafcast {
namespace {

TEST(HeaderList, TextRoundTripsWithCrLfAfterEveryLine) {
  HeaderList list;
  EXPECT_EQ(list.GetText(), u"");
  // The input mixes CRLF, a bare LF and a doubled CR, yet it yields exactly three lines, and
  // GetText ends every one of them with CRLF.
  list.SetText(u"X-A: 1\r\nX-B: 2\nX-C: 3\r\r\n");
  ASSERT_EQ(list.Lines().size(), 3u);
  EXPECT_EQ(list.GetText(), u"X-A: 1\r\nX-B: 2\r\nX-C: 3\r\n");
  list.AddValue(u"Cookie", u"k=v");
  EXPECT_EQ(list.Lines().back(), u"Cookie: k=v");
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

TEST(HeaderList, ValuesByNameIgnoreCaseAndTakeTheFirst) {
  HeaderList list;
  // The lookup ignores case and returns the first match, so a=1 wins over b=2; an empty value and
  // a line without a colon both give empty text.
  list.SetText(u"Set-Cookie: a=1\r\nset-cookie:b=2\r\nX-Empty:\r\nNoColon\r\n");
  EXPECT_EQ(list.Values(u"SET-COOKIE"), u"a=1");
  EXPECT_EQ(list.Values(u"X-Empty"), u"");
  EXPECT_EQ(list.Values(u"Missing"), u"");
  EXPECT_EQ(list.Values(u"NoColon"), u"");
}

TEST(HttpResponse, FieldsComeFromTheHeaderLines) {
  HttpResponse r;
  r.BeginStatus("HTTP/1.1 404 Not Found");
  EXPECT_EQ(r.ResponseCode, 404);
  r.AddHeaderLine("Content-Type: text/html; Charset=\"GBK\"");
  // Five billion does not fit in 32 bits, so ContentLength must keep a 64-bit value.
  r.AddHeaderLine("Content-Length: 5000000000");
  r.AddHeaderLine("Content-Encoding: gzip");
  r.AddHeaderLine("Content-Language: zh-cn");
  r.ParseFields();
  EXPECT_EQ(r.ContentType, u"text/html; Charset=\"GBK\"");
  EXPECT_EQ(r.CharSet, u"GBK");
  EXPECT_EQ(r.ContentLength, 5000000000);
  EXPECT_EQ(r.ContentEncoding, u"gzip");
  EXPECT_EQ(r.ContentLanguage, u"zh-cn");
  // A new status line drops the earlier headers, leaving only the one added after it, and a
  // negative length is stored as -1.
  r.BeginStatus("HTTP/1.1 200 OK");
  r.AddHeaderLine("Content-Length: -3");
  r.ParseFields();
  EXPECT_EQ(r.ContentLength, -1);
  EXPECT_EQ(r.RawHeaders.Lines().size(), 1u);
}

TEST(HttpResponse, StatusCodeNeedsAStatusLine) {
  // A code is accepted only after an HTTP/ version and only with exactly three digits: 20 and 2000
  // fail, as do ICY, letters and an empty line.
  const std::pair<const char*, int> cases[] = {
      {"HTTP/1.1 200 OK", 200},    {"HTTP/1.0 302", 302},
      {"HTTP/2 201 Created", 201}, {"HTTP/1.1 20 OK", -1},
      {"ICY 200 OK", -1},          {"HTTP/1.1 abc", -1},
      {"HTTP/1.1 2000 x", -1},     {"", -1},
  };
  for (const auto& [line, code] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ParseStatusCode(line), code);
  }
}

}  // namespace
}  // namespace leafcast
