#pragma once

// Percent-encoding of URLs and the %u escapes of JavaScript's escape().

#include <stdexcept>
#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// A malformed %XX escape; the message is "Invalid hex digit in URL".
class UrlDecodeError : public std::runtime_error {
 public:
  UrlDecodeError() : std::runtime_error("Invalid hex digit in URL") {}
};

// Each byte: A-Z a-z 0-9 - . _ stay, a space becomes "+" or "%20", every other
// byte "%" and two upper-case hex digits.
Text UrlEncode(std::string_view bytes, bool space_as_plus);

// Byte-wise: "%XX" gives the character with code XX (0 to 255), "+" a space,
// any other byte the character it is alone in GBK (lone lead bytes do not
// survive). Throws UrlDecodeError when "%" is not followed by two hex digits.
Text UrlDecode(std::string_view bytes);

// Each UTF-16 unit: 0-9 A-Z a-z stay, a unit above 255 becomes "%uXXXX", any
// other "%XX" (upper-case hex).
Text JsEscape(TextView text);

// Undoes "%uXXXX" (lower-case "u" only) and "%XX", hex digits in either case.
// A "%" that does not start a complete escape of hex digits is kept as it is,
// and the characters after it are read normally.
Text JsUnescape(TextView text);

}  // namespace leafcast
