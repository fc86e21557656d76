#include "text/html_entities.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace leafcast {
namespace {

struct Entity {
  std::string_view name;  // lower case
  std::u16string_view value;
  std::string_view utf8;  // the same value as UTF-8
};

// The order matters: see the header.
constexpr Entity kEntities[] = {
    {"&nbsp;", u" ", " "},
    {"&amp;", u"&", "&"},
    {"&lt;", u"<", "<"},
    {"&gt;", u">", ">"},
    {"&amp;", u";", ";"},
    {"&quot;", u"\"", "\""},
    {"&acute;", u"'", "'"},
    {"&reg;", u"\u00AE", "\xC2\xAE"},
    {"&times;", u"\u00D7", "\xC3\x97"},
    {"&divide;", u"\u00F7", "\xC3\xB7"},
    {"&rdquo;", u"\u201D", "\xE2\x80\x9D"},
    {"&ldquo;", u"\u201C", "\xE2\x80\x9C"},
    {"&lsquo;", u"\u2018", "\xE2\x80\x98"},
    {"&rsquo;", u"\u2019", "\xE2\x80\x99"},
    {"&hellip;", u"\u2026", "\xE2\x80\xA6"},
    {"&mdash;", u"\u2014", "\xE2\x80\x94"},
};

template <class Char>
Char LowerAscii(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c + 32) : c;
}

template <class Char>
size_t FindAmpersand(std::basic_string_view<Char> s, size_t from) {
  if constexpr (sizeof(Char) == 1) {
    if (from >= s.size()) return std::string_view::npos;
    const void* hit = std::memchr(s.data() + from, '&', s.size() - from);
    return hit ? static_cast<const char*>(hit) - s.data() : std::string_view::npos;
  } else {
    return s.find(u'&', from);
  }
}

template <class Char>
bool NameAt(std::basic_string_view<Char> s, size_t pos, std::string_view name) {
  if (s.size() - pos < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (LowerAscii(s[pos + i]) != static_cast<Char>(name[i])) return false;
  }
  return true;
}

void AppendValue(Text& out, const Entity& entity) { out.append(entity.value); }
void AppendValue(std::string& out, const Entity& entity) { out.append(entity.utf8); }

template <class String>
void ApplyTable(String& s) {
  using Char = typename String::value_type;
  using View = std::basic_string_view<Char>;
  for (const Entity& entity : kEntities) {
    View view(s);
    size_t amp = FindAmpersand(view, 0);
    // Most rows find nothing: only then is the text rebuilt.
    while (amp != View::npos && !NameAt(view, amp, entity.name)) amp = FindAmpersand(view, amp + 1);
    if (amp == View::npos) continue;
    String out;
    out.reserve(s.size());
    size_t copied = 0;
    while (amp != View::npos) {
      if (NameAt(view, amp, entity.name)) {
        out.append(view.substr(copied, amp - copied));
        AppendValue(out, entity);
        copied = amp + entity.name.size();
        amp = FindAmpersand(view, copied);
      } else {
        amp = FindAmpersand(view, amp + 1);
      }
    }
    out.append(view.substr(copied));
    s = std::move(out);
  }
}

}  // namespace

void DecodeNamedEntities(Text& s) { ApplyTable(s); }
void DecodeNamedEntities(std::string& utf8) { ApplyTable(utf8); }

bool IsDigits(TextView s) {
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

Text DecodeNumericEntities(TextView s) {
  size_t amp = s.find(u"&#");
  if (amp == TextView::npos) return Text(s);
  Text out;
  out.reserve(s.size());
  size_t copied = 0;
  while (amp != TextView::npos) {
    out.append(s.substr(copied, amp - copied));
    const size_t digits_at = amp + 2;
    size_t n = 0;
    // The longest prefix of up to seven characters that is all digits.
    for (size_t len = std::min<size_t>(7, s.size() - digits_at); len > 0; --len) {
      if (IsDigits(s.substr(digits_at, len))) {
        n = len;
        break;
      }
    }
    if (n == 0) {
      out.append(u"&#");
      copied = digits_at;
    } else {
      uint32_t value = 0;
      for (size_t i = 0; i < n; ++i) value = value * 10 + (s[digits_at + i] - u'0');
      out.push_back(static_cast<char16_t>(value & 0xFFFF));
      copied = std::min(s.size(), digits_at + n + 1);
    }
    amp = s.find(u"&#", copied);
  }
  out.append(s.substr(copied));
  return out;
}

}  // namespace leafcast
