#pragma once

// The request fields of a THttpGet: what it sends besides the request line,
// Host and the body length.

#include "net/header_list.h"
#include "text/code_page.h"

namespace leafcast {

struct HttpRequest {
  Text Accept;
  Text AcceptCharSet;
  Text AcceptEncoding;
  Text AcceptLanguage;
  Text CacheControl;
  Text Connection;
  Text ContentType;
  Text From;
  Text Referer;
  Text UserAgent;
  HeaderList CustomHeaders;

  // Empties every field and the custom headers.
  void Clear() { *this = HttpRequest(); }

  // The header lines to send, in sending order, each "Name: value"; empty
  // fields are left out. Custom headers come last, as written.
  std::vector<Text> HeaderLines() const;
};

// The user agent every request object starts with.
extern const char16_t* const kDefaultUserAgent;

}  // namespace leafcast
