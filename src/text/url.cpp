/*
 * Converts bytes and UTF-16 text to and from percent escapes in two styles: URL encoding over
 * bytes and JavaScript escape() over UTF-16 units. Encoders write fixed-width upper-case hex
 * through AppendHex. Decoders read hex with HexAt, which works on byte and UTF-16 views alike
 * through the Unit overloads. UrlDecode maps each unescaped byte through a table of single-byte
 * ANSI decodings that is built on first use.
 */
#include "text/url.h"

#include <array>
#include <string>

namespace leafcast {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

int HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

bool IsAsciiAlnum(unsigned c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void AppendHex(Text& out, unsigned value, int digits) {
  // Writes the most significant nibble first: 0x3A with 2 digits uses shifts 4 then 0 and gives
  // "3A".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(value >> shift) & 0xF]);
  }
}

// The character each byte stands for when decoded alone in GBK.
const std::array<char16_t, 256>& AnsiByteTable() {
  // Built once, on the first call. A byte that does not decode alone to exactly one character maps
  // to U+FFFD.
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
      Text one = AnsiToText(std::string(1, static_cast<char>(b)));
      t[b] = one.size() == 1 ? one[0] : u'\uFFFD';
    }
    return t;
  }();
  return table;
}

// Goes through unsigned char so that bytes above 127 stay positive for HexValue.
char32_t Unit(char c) { return static_cast<unsigned char>(c); }
char32_t Unit(char16_t c) { return c; }

// The value of `count` hex digits at `at`, or -1 when they are not all there.
template <typename View>
long HexAt(View s, size_t at, size_t count) {
  // Comparing at with size first keeps size minus at from wrapping when '%' ends the input.
  if (at > s.size() || s.size() - at < count) return -1;
  long value = 0;
  for (size_t i = 0; i < count; ++i) {
    int digit = HexValue(Unit(s[at + i]));
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

Text UrlEncode(std::string_view bytes, bool space_as_plus) {
  Text out;
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_') {
      out.push_back(c);
    } else if (c == ' ') {
      out += space_as_plus ? u"+" : u"%20";
    } else {
      out.push_back(u'%');
      AppendHex(out, c, 2);
    }
  }
  return out;
}

Text UrlDecode(std::string_view bytes) {
  const auto& ansi = AnsiByteTable();
  Text out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '%') {
      long value = HexAt(bytes, i + 1, 2);
      if (value < 0) throw UrlDecodeError();
      // The value becomes that code point directly and does not go through the ANSI table: "%41"
      // gives 'A', and "%E4" gives U+00E4.
      out.push_back(static_cast<char16_t>(value));
      i += 2;
    } else if (c == '+') {
      out.push_back(u' ');
    } else {
      out.push_back(ansi[c]);
    }
  }
  return out;
}

Text JsEscape(TextView text) {
  Text out;
  out.reserve(text.size() * 3);
  for (char16_t c : text) {
    if (c < 128 && IsAsciiAlnum(c)) {
      out.push_back(c);
    } else if (c > 255) {
      out += u"%u";
      AppendHex(out, c, 4);
    } else {
      out.push_back(u'%');
      AppendHex(out, c, 2);
    }
  }
  return out;
}

Text JsUnescape(TextView text) {
  Text out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%') {
      long value = -1;
      // When the four digits after "%u" are missing, the same '%' is tried as a two-digit escape.
      // That fails on the 'u', so "%uZZ" stays literal.
      if (i + 1 < text.size() && text[i + 1] == u'u') {
        value = HexAt(text, i + 2, 4);
        if (value >= 0) {
          out.push_back(static_cast<char16_t>(value));
          i += 5;
          continue;
        }
      }
      value = HexAt(text, i + 1, 2);
      if (value >= 0) {
        out.push_back(static_cast<char16_t>(value));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace leafcast
