/*
 * Percent-encodes a URL per UTF-8 byte. For example, "a b/ü" becomes "a%20b/%C3%BC".
 */
#include "net/params_encode.h"

#include <string_view>

namespace leafcast {

Text ParamsEncode(TextView url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kUnsafe = " \"<>\\^`{|}";
  const Bytes bytes = TextToUtf8(url);
  Text out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    // The range tests catch control bytes, space, DEL and every byte of a multibyte UTF-8
    // character.
    if (c <= 0x20 || c >= 0x7F || kUnsafe.find(static_cast<char>(c)) != std::string_view::npos) {
      out += u'%';
      out += static_cast<char16_t>(kHex[c >> 4]);
      out += static_cast<char16_t>(kHex[c & 15]);
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace leafcast
