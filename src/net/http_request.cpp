/*
 * Builds the outgoing header lines from the named request fields in a fixed order, then appends
 * the custom header lines unchanged.
 */
#include "net/http_request.h"

namespace leafcast {

const char16_t* const kDefaultUserAgent =
    u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)";

std::vector<Text> HttpRequest::HeaderLines() const {
  const std::pair<const char16_t*, const Text*> fields[] = {
      {u"Connection", &Connection},
      {u"Content-Type", &ContentType},
      {u"Accept", &Accept},
      {u"Accept-Charset", &AcceptCharSet},
      {u"Accept-Encoding", &AcceptEncoding},
      {u"Accept-Language", &AcceptLanguage},
      {u"Cache-Control", &CacheControl},
      {u"From", &From},
      {u"Referer", &Referer},
      {u"User-Agent", &UserAgent},
  };
  std::vector<Text> lines;
  for (const auto& [name, value] : fields) {
    // An empty field sends no line; for Accept and Content-Type, RequestHeaderLines then keeps
    // curl from adding its own.
    if (value->empty()) continue;
    lines.push_back(Text(name) + u": " + *value);
  }
  for (const Text& line : CustomHeaders.Lines()) lines.push_back(line);
  return lines;
}

}  // namespace leafcast
