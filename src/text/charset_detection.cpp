#include "text/charset_detection.h"

#include <algorithm>

#include "text/big5.h"

namespace leafcast {
namespace {

constexpr size_t kHeadCharactersWithoutEnd = 500;

char LowerAsciiByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

char16_t LowerAsciiUnit(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The byte offset of the first "</head>" in any letter case, or npos. Every
// byte of it is below the range of GBK trail bytes or follows such a byte, so
// the offset in the bytes is that of the first "</head>" in the GBK text.
size_t FindHeadEnd(std::string_view body) {
  static constexpr std::string_view kEnd = "</head>";
  for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
    if (body.size() - at < kEnd.size()) return std::string_view::npos;
    bool same = true;
    for (size_t i = 1; i < kEnd.size() && same; ++i) same = LowerAsciiByte(body[at + i]) == kEnd[i];
    if (same) return at;
  }
  return std::string_view::npos;
}

bool Contains(TextView text, TextView part) { return text.find(part) != TextView::npos; }

Text Lower(TextView text) {
  Text lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAsciiUnit);
  return lower;
}

Text DecodeUtf8WithMark(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) return Decode(body.substr(3), kCodePageUtf8);
  if (body.starts_with("\xFF\xFE")) return Decode(body.substr(2), kCodePageUtf16Le);
  if (body.starts_with("\xFE\xFF")) return Decode(body.substr(2), kCodePageUtf16Be);
  return Decode(body, kCodePageUtf8);
}

}  // namespace

bool PageIsUtf8(std::string_view body, TextView http_charset) {
  Text head;
  const size_t end = FindHeadEnd(body);
  if (end != std::string_view::npos) {
    head = Decode(body.substr(0, end), kCodePageGbk);
  } else {
    // 500 characters of GBK take at most 1000 bytes; a character cut at the
    // end of the prefix lies beyond them.
    head = Decode(body.substr(0, std::min(body.size(), 2 * kHeadCharactersWithoutEnd + 2)),
                  kCodePageGbk);
    head.resize(std::min(head.size(), kHeadCharactersWithoutEnd));
  }
  std::erase(head, u' ');
  head = Lower(head);
  const Text parameter = Lower(http_charset);
  if (Contains(head, u"charset=gb2312") || Contains(head, u"charset=gbk")) return false;
  if (Contains(parameter, u"gb2312") || Contains(parameter, u"gbk")) return false;
  return Contains(head, u"charset=utf-8") || Contains(parameter, u"utf-8");
}

Text DecodePageBody(std::string_view body, TextView charset, TextView http_charset) {
  const Text option = Lower(charset);
  if (option.empty() || option == u"check") {
    return PageIsUtf8(body, http_charset) ? DecodeUtf8WithMark(body) : Decode(body, kCodePageGbk);
  }
  if (option == u"utf-8") return DecodeUtf8WithMark(body);
  if (option == u"big5") return Decode(Big5ToGbk(body), kCodePageGbk);
  return Decode(body, kCodePageGbk);
}

}  // namespace leafcast
