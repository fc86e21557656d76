/*
 * Turns raw response head bytes into HttpResponse fields. For each response, BeginStatus starts
 * from its status line, AddHeaderLine stores each following line, and ParseFields derives the
 * content fields once the head has ended, in that order.
 */
#include "net/http_response.h"

#include <charconv>

namespace leafcast {
namespace {

// Header bytes are ASCII in practice; anything else is read by the text-file rule.
Text HeaderBytesToText(std::string_view bytes) {
  // Bytes are decoded as UTF-8 only when they are valid UTF-8 and contain non-ASCII; all others go
  // through AnsiToText.
  return HasNonAscii(bytes) && IsValidUtf8(bytes) ? Utf8ToText(bytes) : AnsiToText(bytes);
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

TextView Trim(TextView s) {
  size_t b = s.find_first_not_of(u" \t");
  if (b == TextView::npos) return TextView();
  size_t e = s.find_last_not_of(u" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Example: "HTTP/1.1 404 Not Found" gives 404; "HTTP/1.1 2000", "HTTP/1.1 20" and "HTTP/1.1 abc"
// give -1.
int ParseStatusCode(std::string_view line) {
  if (line.substr(0, 5) != "HTTP/") return -1;
  size_t space = line.find(' ');
  if (space == std::string_view::npos) return -1;
  std::string_view rest = line.substr(space + 1);
  if (rest.size() < 3) return -1;
  int code = -1;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + 3, code);
  if (ec != std::errc() || end != rest.data() + 3) return -1;
  if (rest.size() > 3 && rest[3] != ' ') return -1;
  return code;
}

Text CharSetOf(TextView content_type) {
  Text lower;
  for (char16_t c : content_type) lower += AsciiLower(c);
  size_t pos = 0;
  // The search runs on a lowercased copy of the same length, so its offsets slice the original.
  // Example: text/html; Charset = "utf-8" gives utf-8.
  while ((pos = lower.find(u"charset", pos)) != Text::npos) {
    size_t eq = lower.find_first_not_of(u" \t", pos + 7);
    pos += 7;
    // A "charset" not followed by "=" is skipped.
    if (eq == Text::npos || lower[eq] != u'=') continue;
    TextView value = Trim(content_type.substr(eq + 1));
    value = value.substr(0, value.find(u';'));
    value = Trim(value);
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
      value = value.substr(1, value.size() - 2);
    }
    return Text(value);
  }
  return Text();
}

void HttpResponse::BeginStatus(std::string_view line) {
  Clear();
  ResponseCode = ParseStatusCode(line);
  ResponseText = HeaderBytesToText(line);
}

void HttpResponse::AddHeaderLine(std::string_view line) { RawHeaders.Add(HeaderBytesToText(line)); }

void HttpResponse::ParseFields() {
  ContentType = RawHeaders.Values(u"Content-Type");
  ContentEncoding = RawHeaders.Values(u"Content-Encoding");
  ContentLanguage = RawHeaders.Values(u"Content-Language");
  CharSet = CharSetOf(ContentType);
  ContentLength = -1;
  // A list such as "5, 5" fails the full parse below, so ContentLength stays -1.
  Bytes length = TextToUtf8(Trim(RawHeaders.Values(u"Content-Length")));
  int64_t value = 0;
  auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), value);
  if (!length.empty() && ec == std::errc() && end == length.data() + length.size() && value >= 0) {
    ContentLength = value;
  }
}

}  // namespace leafcast
