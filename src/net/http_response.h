#pragma once

// The response fields of a THttpGet, filled from the header lines of the last
// response received.

#include <cstdint>
#include <string_view>

#include "net/header_list.h"
#include "text/code_page.h"

namespace leafcast {

struct HttpResponse {
  // The number in the last status line; -1 when none could be parsed.
  int ResponseCode = -1;
  Text ResponseText;  // the status line itself
  Text ContentType;
  int64_t ContentLength = -1;  // -1 when not announced
  Text ContentEncoding;
  Text ContentLanguage;
  Text CharSet;  // the charset parameter of the content type
  HeaderList RawHeaders;

  void Clear() { *this = HttpResponse(); }

  // Starts a new response from a status line ("HTTP/1.1 200 OK"); a line that
  // is not a status line leaves ResponseCode at -1.
  void BeginStatus(std::string_view line);
  // Adds one received header line (without its line break).
  void AddHeaderLine(std::string_view line);
  // Fills the typed fields from RawHeaders once all lines are in.
  void ParseFields();
};

// The status code of a status line, or -1.
int ParseStatusCode(std::string_view line);

// The charset parameter of a content-type value, without quotes.
Text CharSetOf(TextView content_type);

}  // namespace leafcast
