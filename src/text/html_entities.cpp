#include "text/html_entities.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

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

constexpr size_t kRows = std::size(kEntities);
static_assert(kRows < 32, "one bit per row");

// Rows whose value can complete a name with the text around it ("&" and
// ";"); no other value holds "&", ";" or a letter.
constexpr uint32_t CreatingRows() {
  uint32_t rows = 0;
  for (size_t r = 0; r < kRows; ++r) {
    if (kEntities[r].utf8 == "&" || kEntities[r].utf8 == ";") rows |= 1u << r;
  }
  return rows;
}
constexpr uint32_t kCreatingRows = CreatingRows();

// They share one name ("&amp;"), so in a pass over several of them only the
// first can replace anything: every occurrence of the others' name is its.
constexpr bool CreatingRowsShareOneName() {
  std::string_view name;
  for (size_t r = 0; r < kRows; ++r) {
    if (!(kCreatingRows >> r & 1)) continue;
    if (!name.empty() && kEntities[r].name != name) return false;
    name = kEntities[r].name;
  }
  return true;
}
static_assert(CreatingRowsShareOneName());

// For each ASCII byte, the rows whose name has it, in either case, after
// the "&": one look-up rules out all other rows.
constexpr std::array<uint32_t, 128> kRowsByFirstLetter = [] {
  std::array<uint32_t, 128> rows{};
  for (size_t r = 0; r < kRows; ++r) {
    const auto letter = static_cast<unsigned char>(kEntities[r].name[1]);
    rows[letter] |= 1u << r;
    rows[letter - 32] |= 1u << r;
  }
  return rows;
}();

// A name as the eight bytes of UTF-8 that hold it, read as one little-endian
// word: bytes past the name are ignored, and letters compare in either case
// (an ASCII letter's 0x20 bit is its case, and no other byte becomes a
// lower-case letter by setting that bit).
struct NameWord {
  uint64_t value = 0;
  uint64_t letters = 0;
  uint64_t used = 0;
};

constexpr std::array<NameWord, kRows> kNameWords = [] {
  std::array<NameWord, kRows> words{};
  for (size_t r = 0; r < kRows; ++r) {
    const std::string_view name = kEntities[r].name;
    if (name.size() > 8) throw "a name longer than a word";
    for (size_t i = 0; i < name.size(); ++i) {
      words[r].value |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
      words[r].used |= uint64_t{0xFF} << (8 * i);
      if (name[i] >= 'a' && name[i] <= 'z') words[r].letters |= uint64_t{0x20} << (8 * i);
    }
  }
  return words;
}();

// The rows, among `rows`, whose name stands at the "&" at pos.
template <class Char>
uint32_t RowsAt(std::basic_string_view<Char> s, size_t pos, uint32_t rows) {
  if (pos + 1 >= s.size()) return 0;
  const auto letter = static_cast<uint32_t>(s[pos + 1]);
  uint32_t candidates = letter < 128 ? kRowsByFirstLetter[letter] & rows : 0;
  uint32_t found = 0;
  if constexpr (sizeof(Char) == 1 && std::endian::native == std::endian::little) {
    if (candidates != 0 && s.size() - pos >= 8) {
      uint64_t word;
      std::memcpy(&word, s.data() + pos, 8);
      while (candidates != 0) {
        const NameWord& name = kNameWords[std::countr_zero(candidates)];
        if (((word | name.letters) & name.used) == name.value) {
          found |= candidates & -candidates;
        }
        candidates &= candidates - 1;
      }
      return found;
    }
  }
  while (candidates != 0) {
    const int r = std::countr_zero(candidates);
    candidates &= candidates - 1;
    if (NameAt(s, pos, kEntities[r].name)) found |= 1u << r;
  }
  return found;
}

// One pass that replaces every name of the given rows by the value of its
// first such row. When something was replaced, the text is rebuilt into out,
// which then changes places with s. Returns the rows that replaced.
template <class String>
uint32_t ReplaceRows(String& s, String& out, uint32_t rows) {
  using View = std::basic_string_view<typename String::value_type>;
  const View view(s);
  uint32_t fired = 0;
  size_t copied = 0;
  for (size_t amp = FindAmpersand(view, 0); amp != View::npos;) {
    const uint32_t here = RowsAt(view, amp, rows);
    if (here == 0) {
      amp = FindAmpersand(view, amp + 1);
      continue;
    }
    if (fired == 0) {
      out.clear();
      out.reserve(s.size());
    }
    const int r = std::countr_zero(here);
    fired |= 1u << r;
    out.append(view.substr(copied, amp - copied));
    AppendValue(out, kEntities[r]);
    copied = amp + kEntities[r].name.size();
    amp = FindAmpersand(view, copied);
  }
  if (fired == 0) return 0;
  out.append(view.substr(copied));
  s.swap(out);
  return fired;
}

// The rows in order, with what row-by-row replacement gives, in as few
// passes as that allows. Names never overlap (each starts with "&" and holds
// none), so one pass can serve many rows: at each "&" the first row whose
// name stands there. Only a creating row's value can complete a name that
// was not there before; the rows after that row must still replace such
// names (the rows before it have had their turn), so they go over the text
// once more.
template <class String>
void ApplyTable(String& s, String& out) {
  uint32_t rows = (1u << kRows) - 1;
  while (rows != 0) {
    const uint32_t creating = ReplaceRows(s, out, rows) & kCreatingRows;
    if (creating == 0) return;
    rows &= ~0u << (std::countr_zero(creating) + 1);
  }
}

// A UTF-16 unit as UTF-8; a half of a surrogate pair waits for the other
// half, and a half without its partner becomes "?" as TextToUtf8 makes it.
class Utf8Sink {
 public:
  explicit Utf8Sink(std::string& out) : out_(out) {}

  void Unit(char16_t u) {
    if (u >= 0xDC00 && u < 0xE000 && high_) {
      const uint32_t c = 0x10000 + ((uint32_t{high_} - 0xD800) << 10) + (u - 0xDC00);
      high_ = 0;
      Append(c);
      return;
    }
    Flush();
    if (u >= 0xD800 && u < 0xDC00) {
      high_ = u;
    } else if (u >= 0xDC00 && u < 0xE000) {
      out_.push_back('?');
    } else {
      Append(u);
    }
  }

  // Bytes of well-formed UTF-8 that end no pair.
  void Bytes(std::string_view bytes) {
    if (bytes.empty()) return;
    Flush();
    out_.append(bytes);
  }

  void Flush() {
    if (high_) out_.push_back('?');
    high_ = 0;
  }

 private:
  void Append(uint32_t c) {
    if (c < 0x80) {
      out_.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out_.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out_.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out_.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out_.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }

  std::string& out_;
  char16_t high_ = 0;
};

// The length of the UTF-8 sequence led by c.
size_t SequenceLength(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

// The low half of the surrogate pair of a four-byte sequence.
char16_t LowSurrogate(std::string_view sequence) {
  const uint32_t c = ((static_cast<unsigned char>(sequence[0]) & 0x07u) << 18) |
                     ((static_cast<unsigned char>(sequence[1]) & 0x3Fu) << 12) |
                     ((static_cast<unsigned char>(sequence[2]) & 0x3Fu) << 6) |
                     (static_cast<unsigned char>(sequence[3]) & 0x3Fu);
  return static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
}

// Up to seven decimal digits at pos: their count and value modulo 65536.
template <class View>
std::pair<size_t, char16_t> DigitsAt(View s, size_t pos) {
  size_t n = 0;
  uint32_t value = 0;
  while (n < 7 && pos + n < s.size() && s[pos + n] >= '0' && s[pos + n] <= '9') {
    value = value * 10 + static_cast<uint32_t>(s[pos + n] - '0');
    ++n;
  }
  return {n, static_cast<char16_t>(value & 0xFFFF)};
}

}  // namespace

void DecodeNamedEntities(Text& s) {
  Text scratch;
  ApplyTable(s, scratch);
}

void DecodeNamedEntities(std::string& utf8) {
  std::string scratch;
  ApplyTable(utf8, scratch);
}

void DecodeNamedEntities(std::string& utf8, std::string& scratch) { ApplyTable(utf8, scratch); }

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
    const auto [n, unit] = DigitsAt(s, digits_at);
    if (n == 0) {
      out.append(u"&#");
      copied = digits_at;
    } else {
      out.push_back(unit);
      copied = std::min(s.size(), digits_at + n + 1);
    }
    amp = s.find(u"&#", copied);
  }
  out.append(s.substr(copied));
  return out;
}

void DecodeNumericEntities(std::string_view utf8, std::string& out) {
  out.clear();
  size_t amp = utf8.find("&#");
  if (amp == std::string_view::npos) {
    out.append(utf8);
    return;
  }
  out.reserve(utf8.size());
  Utf8Sink sink(out);
  size_t copied = 0;
  while (amp != std::string_view::npos) {
    sink.Bytes(utf8.substr(copied, amp - copied));
    const size_t digits_at = amp + 2;
    const auto [n, unit] = DigitsAt(utf8, digits_at);
    if (n == 0) {
      sink.Bytes("&#");
      copied = digits_at;
    } else {
      sink.Unit(unit);
      // The reference ends with one more UTF-16 unit: of a character beyond
      // the basic plane that is its high half, and the low half stays.
      copied = digits_at + n;
      if (copied < utf8.size()) {
        const size_t length = std::min(SequenceLength(static_cast<unsigned char>(utf8[copied])),
                                       utf8.size() - copied);
        if (length == 4) sink.Unit(LowSurrogate(utf8.substr(copied, 4)));
        copied += length;
      }
    }
    amp = utf8.find("&#", copied);
  }
  sink.Bytes(utf8.substr(copied));
  sink.Flush();
}

}  // namespace leafcast
