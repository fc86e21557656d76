#include "text/markup_patterns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "text/byte_scan.h"

namespace leafcast::markup {
namespace {

constexpr size_t npos = std::string_view::npos;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// \s without Unicode properties.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsWordChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// True when the lower-case ASCII `word` stands at pos, in any letter case.
bool HasAt(std::string_view s, size_t pos, std::string_view word) {
  if (pos > s.size() || s.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (Lower(s[pos + i]) != word[i]) return false;
  }
  return true;
}

// A tag name of a pattern's alternation: letters, "#" for one digit (h\d) and
// a trailing "+" for one or more digits (h\d+). Returns the end of the name
// at pos, or npos.
size_t NameEnd(std::string_view s, size_t pos, std::string_view name) {
  for (char n : name) {
    if (n == '+') {
      if (pos >= s.size() || !IsDigit(s[pos])) return npos;
      while (pos < s.size() && IsDigit(s[pos])) ++pos;
    } else if (n == '#') {
      if (pos >= s.size() || !IsDigit(s[pos])) return npos;
      ++pos;
    } else {
      if (pos >= s.size() || Lower(s[pos]) != n) return npos;
      ++pos;
    }
  }
  return pos;
}

// The first name of the list (in its order) at pos: its index and end.
struct NameHit {
  size_t index = npos;
  size_t end = npos;
};

template <size_t N>
NameHit FirstName(std::string_view s, size_t pos, const std::string_view (&names)[N]) {
  if (pos >= s.size()) return {};
  // Every name starts with a letter: most names are ruled out by it.
  const char first = Lower(s[pos]);
  for (size_t i = 0; i < N; ++i) {
    if (names[i][0] != first) continue;
    size_t end = NameEnd(s, pos, names[i]);
    if (end != npos) return {i, end};
  }
  return {};
}

// Remembers the last answer of a forward search, so that a rising series of
// queries reads each byte once: nothing the search looks for lies between
// the query that was answered and its answer.
class Cursor {
 public:
  template <class Search>
  size_t Find(size_t from, Search search) {
    if (valid_ && from >= from_ && (at_ == npos || from <= at_)) return at_;
    valid_ = true;
    from_ = from;
    at_ = search(from);
    return at_;
  }

 private:
  bool valid_ = false;
  size_t from_ = 0;
  size_t at_ = npos;
};

// Where the blanks that end right before pos begin, not before floor.
size_t BlankRunStart(std::string_view s, size_t pos, size_t floor) {
  while (pos > floor && IsBlank(s[pos - 1])) --pos;
  return pos;
}

// One replacement: the matched range and the text that takes its place,
// made of up to three pieces.
struct Hit {
  Hit() = default;
  Hit(size_t begin_at, size_t end_at, std::string_view first = {}, std::string_view second = {},
      std::string_view third = {})
      : begin(begin_at), end(end_at), a(first), b(second), c(third) {}

  size_t begin = npos;
  size_t end = npos;
  std::string_view a, b, c;
  bool found() const { return end != npos; }
};

// Builds out as s with ranges replaced, left to right; what lies between
// the ranges is copied as it is. Every routine makes its result this way.
class Splice {
 public:
  Splice(std::string_view s, std::string& out) : s_(s), out_(out) {
    out.clear();
    // Room for the line breaks some routines add: growing a large buffer
    // would copy it into fresh memory.
    out.reserve(s.size() + s.size() / 16 + 16);
  }

  // Puts up to three pieces in place of [begin, end), which starts at or
  // after the end of the range replaced before.
  void Replace(size_t begin, size_t end, std::string_view a = {}, std::string_view b = {},
               std::string_view c = {}) {
    out_.append(s_.data() + copied_, begin - copied_);
    // Most replacements are empty: skipping empty pieces saves calls.
    for (std::string_view piece : {a, b, c}) {
      if (!piece.empty()) out_.append(piece);
    }
    copied_ = end;
  }

  // Where the text not replaced or copied yet begins.
  size_t copied() const { return copied_; }

  // Copies what is left after the last range.
  void Finish() { out_.append(s_.data() + copied_, s_.size() - copied_); }

 private:
  std::string_view s_;
  std::string& out_;
  size_t copied_ = 0;
};

// Replace-all over matches that begin or end at a "<": try(lt, floor) gives the
// leftmost match that uses the "<" at lt and begins at floor or later.
template <class Try>
void ReplaceAtTags(std::string_view s, std::string& out, Try try_at) {
  Splice splice(s, out);
  for (size_t lt = s.find('<'); lt != npos;) {
    Hit hit = try_at(lt, splice.copied());
    if (!hit.found()) {
      lt = s.find('<', lt + 1);
      continue;
    }
    splice.Replace(hit.begin, hit.end, hit.a, hit.b, hit.c);
    lt = s.find('<', hit.end);
  }
  splice.Finish();
}

// Finds "</name>" in any letter case from a position on, for the names of one
// alternation; each name keeps its own cursor, so unclosed elements cost one
// scan of the text per name, not one per element.
template <size_t N>
class CloserFinder {
 public:
  CloserFinder(std::string_view s, const std::string_view (&names)[N]) : s_(s), names_(names) {}

  // The end of the first closer of names[i] at or after from, or npos.
  size_t EndOf(size_t i, size_t from) {
    std::string_view name = names_[i];
    size_t at = cursors_[i].Find(from, [&](size_t f) {
      for (size_t p = s_.find("</", f); p != npos; p = s_.find("</", p + 1)) {
        if (HasAt(s_, p + 2, name) && p + 2 + name.size() < s_.size() &&
            s_[p + 2 + name.size()] == '>') {
          return p;
        }
      }
      return npos;
    });
    return at == npos ? npos : at + name.size() + 3;
  }

 private:
  std::string_view s_;
  const std::string_view (&names_)[N];
  Cursor cursors_[N];
};

constexpr std::string_view kElementNames[] = {"head",     "script",   "iframe", "frame",
                                              "noscript", "noframes", "option", "style"};
constexpr std::string_view kElementNamesWithTextarea[] = {
    "head", "script", "iframe", "frame", "noscript", "noframes", "option", "style", "textarea"};

// The tail (?:"|'[^"]*"|'[^']*'|[^>'"]*)+> from a position: the position of
// the ">" that ends it, or npos. A run of other characters and a lone double
// quote lead on to the next "'" or ">". At a "'" the engine first tries the
// way to the next double quote and, if nothing after that succeeds, the way
// to the next "'"; what follows a position never depends on how it was
// reached, so one backward pass settles every "'" of the text.
class TagTail {
 public:
  explicit TagTail(std::string_view s) : s_(s) {}

  size_t End(size_t from) {
    size_t stop = stops_.Find(from, [&](size_t f) {
      size_t i = f;
      while (i < s_.size() && s_[i] != '>' && s_[i] != '\'') ++i;
      return i < s_.size() ? i : npos;
    });
    if (stop == npos) return npos;
    if (s_[stop] == '>') return stop;
    return AtQuote(stop);
  }

 private:
  size_t AtQuote(size_t pos) {
    if (!settled_) Settle();
    auto it = std::lower_bound(quotes_.begin(), quotes_.end(), std::make_pair(pos, size_t{0}));
    return it->second;
  }

  void Settle() {
    settled_ = true;
    size_t from_next = npos;  // where the tail from the next position ends
    size_t after_dq = npos, after_sq = npos;
    bool has_dq = false, has_sq = false;
    for (size_t i = s_.size(); i-- > 0;) {
      const char c = s_[i];
      size_t here = from_next;
      if (c == '>') {
        here = i;
      } else if (c == '\'') {
        here = (has_dq && after_dq != npos) ? after_dq : (has_sq ? after_sq : npos);
        quotes_.emplace_back(i, here);
      }
      if (c == '"') {
        after_dq = from_next;
        has_dq = true;
      } else if (c == '\'') {
        after_sq = from_next;
        has_sq = true;
      }
      from_next = here;
    }
    std::reverse(quotes_.begin(), quotes_.end());
  }

  std::string_view s_;
  Cursor stops_;
  bool settled_ = false;
  std::vector<std::pair<size_t, size_t>> quotes_;
};

constexpr std::string_view kListedTags[] = {
    "html",    "title", "head",    "body",     "h+",     "div",      "blockquote", "em",
    "strong",  "cite",  "code",    "samp",     "abbr",   "kbd",      "var",        "dfn",
    "address", "big",   "small",   "b",        "i",      "u",        "s",          "sub",
    "sup",     "tt",    "pre",     "center",   "blink",  "font",     "basefont",   "a",
    "map",     "img",   "area",    "embed",    "p",      "hr",       "nobr",       "wbr",
    "ul",      "li",    "ol",      "dl",       "dt",     "dd",       "menu",       "dir",
    "br",      "form",  "input",   "select",   "option", "textarea", "table",      "tr",
    "td",      "th",    "caption", "frameset", "frame",  "noframes", "isindex",    "base",
    "link",    "meta",  "iframe",  "label"};

constexpr std::string_view kBlockBreakTags[] = {
    "br",     "hr",   "li",    "ol", "ul",      "dl",  "h#",  "dd", "dt",
    "center", "form", "table", "tr", "marquee", "div", "pre", "p",  "blockquote"};

constexpr std::string_view kClosingBlocks[] = {"div", "table", "td", "p", "h+", "hr", "center"};
constexpr std::string_view kOpeningBlocks[] = {"div", "table", "td", "h#", "hr", "center"};
constexpr std::string_view kParagraphAndBreak[] = {"p", "br"};
constexpr std::string_view kMetaAndLink[] = {"meta", "link"};

// The newline characters of the any-newline convention, which "." does not
// match: LF, VT, FF, CR, NEL (C2 85), LS and PS (E2 80 A8/A9).
size_t LineStopLength(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c >= 0x0A && c <= 0x0D) return 1;
  if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return 2;
  if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
      (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
       static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
    return 3;
  }
  return 0;
}

// "display\s*?:\s*?none" at pos, in any letter case.
bool DisplayNoneAt(std::string_view s, size_t pos) {
  if (!HasAt(s, pos, "display")) return false;
  pos += 7;
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  if (pos >= s.size() || s[pos] != ':') return false;
  ++pos;
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  return HasAt(s, pos, "none");
}

// Every closer "</word>" of the text, in a trie of lower-case words, so that
// the closers of all prefixes of a tag's word are found in one walk.
class CloserTrie {
 public:
  explicit CloserTrie(std::string_view s) {
    nodes_.emplace_back();
    for (size_t p = s.find("</"); p != npos; p = s.find("</", p + 1)) {
      size_t e = p + 2;
      while (e < s.size() && IsWordChar(s[e])) ++e;
      if (e == p + 2 || e >= s.size() || s[e] != '>') continue;
      size_t node = 0;
      for (size_t i = p + 2; i < e; ++i) node = AddChild(node, s[i]);
      nodes_[node].push_back(p);
    }
  }

  // For each prefix length of word that is a closer word: (length, node).
  std::vector<std::pair<size_t, size_t>> Prefixes(std::string_view word) const {
    std::vector<std::pair<size_t, size_t>> found;
    size_t node = 0;
    for (size_t i = 0; i < word.size(); ++i) {
      node = Child(node, word[i]);
      if (node == npos) break;
      if (!nodes_[node].empty()) found.emplace_back(i + 1, node);
    }
    return found;
  }

  // The first closer of the node's word at or after from.
  size_t FirstAt(size_t node, size_t from) const {
    const auto& at = nodes_[node];
    auto it = std::lower_bound(at.begin(), at.end(), from);
    return it == at.end() ? npos : *it;
  }

 private:
  static uint64_t Key(size_t node, char c) {
    return (static_cast<uint64_t>(node) << 8) | static_cast<unsigned char>(Lower(c));
  }

  size_t Child(size_t node, char c) const {
    auto it = edges_.find(Key(node, c));
    return it == edges_.end() ? npos : it->second;
  }

  size_t AddChild(size_t node, char c) {
    const uint64_t key = Key(node, c);
    auto it = edges_.find(key);
    if (it != edges_.end()) return it->second;
    nodes_.emplace_back();
    edges_.emplace(key, nodes_.size() - 1);
    return nodes_.size() - 1;
  }

  std::vector<std::vector<size_t>> nodes_;
  std::unordered_map<uint64_t, size_t> edges_;
};

// The url class [^(>|"'\s)] of the image pattern.
bool IsUrlChar(char c) {
  return c != '(' && c != ')' && c != '>' && c != '|' && c != '"' && c != '\'' && !IsBlank(c);
}

constexpr std::string_view kBlockClosers[] = {"p", "td", "div"};
constexpr std::string_view kInlineTags[] = {"font", "strong", "u",    "i",    "b",    "city",
                                            "big",  "em",     "body", "html", "span", "h#"};

// Copies s without the bytes for which drop(i) gives how many to drop there
// (0 keeps the byte at i); drop is asked only where s holds one of triggers.
template <class Drop>
void Without(std::string_view s, std::string& out, std::string_view triggers, Drop drop) {
  bool trigger[256] = {};
  for (char c : triggers) trigger[static_cast<unsigned char>(c)] = true;
  auto next_trigger = [&](size_t from) {
    if (triggers.size() == 1) return s.find(triggers[0], from);
    if (triggers.size() == 2) return FindEitherByte(s, from, triggers[0], triggers[1]);
    while (from < s.size() && !trigger[static_cast<unsigned char>(s[from])]) ++from;
    return from < s.size() ? from : npos;
  };
  Splice splice(s, out);
  for (size_t at = next_trigger(0); at != npos;) {
    const size_t n = drop(at);
    if (n > 0) splice.Replace(at, at + n);
    at = next_trigger(at + std::max<size_t>(n, 1));
  }
  splice.Finish();
}

// The length of "<" name ">" or "</" name ">" at pos for a name of the list
// (only the second when closer_only), or 0.
template <size_t N>
size_t BareTagLength(std::string_view s, size_t pos, const std::string_view (&names)[N],
                     bool closer_only) {
  if (s[pos] != '<') return 0;
  size_t at = pos + 1;
  if (at < s.size() && s[at] == '/') {
    ++at;
  } else if (closer_only) {
    return 0;
  }
  for (std::string_view name : names) {
    const size_t end = NameEnd(s, at, name);
    if (end != npos && end < s.size() && s[end] == '>') return end + 1 - pos;
  }
  return 0;
}

// The bytes that can start a character of [\s\x{3000}]: most bytes of a
// page are ruled out by one look-up.
constexpr std::array<bool, 256> kWideBlankStarts = [] {
  std::array<bool, 256> starts{};
  for (unsigned char c : std::string_view(" \t\n\v\f\r")) starts[c] = true;
  starts[0xE3] = true;
  return starts;
}();

// The length of the character of [\s\x{3000}] at i, or 0.
size_t WideBlankLength(std::string_view s, size_t i) {
  if (!kWideBlankStarts[static_cast<unsigned char>(s[i])]) return 0;
  if (IsBlank(s[i])) return 1;
  if (static_cast<unsigned char>(s[i]) == 0xE3 && i + 2 < s.size() &&
      static_cast<unsigned char>(s[i + 1]) == 0x80 &&
      static_cast<unsigned char>(s[i + 2]) == 0x80) {
    return 3;
  }
  return 0;
}

// The end of the run of [\s\x{3000}] that starts at i.
size_t WideBlankRunEnd(std::string_view s, size_t i) {
  while (i < s.size()) {
    const size_t n = WideBlankLength(s, i);
    if (n == 0) break;
    i += n;
  }
  return i;
}

bool LineBreakAt(std::string_view s, size_t i) {
  return i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n';
}

}  // namespace

size_t FindNoCase(std::string_view s, size_t from, std::string_view word) {
  const char first = word[0];
  const char upper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 32) : first;
  // The next place of the first letter in either case, by memchr: the other
  // case is looked for only before the place found for the first, so no
  // byte is read twice.
  auto find_in = [&](char c, size_t begin, size_t end) {
    if (begin >= end) return npos;
    const void* hit = std::memchr(s.data() + begin, c, end - begin);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - s.data()) : npos;
  };
  size_t lower_at = find_in(first, from, s.size());
  size_t upper_from = from;
  while (true) {
    size_t at = lower_at;
    if (upper != first) {
      const size_t upper_at = find_in(upper, upper_from, lower_at == npos ? s.size() : lower_at);
      if (upper_at != npos) at = upper_at;
    }
    if (at == npos) return npos;
    if (HasAt(s, at, word)) return at;
    if (at == lower_at) {
      upper_from = at + 1;
      lower_at = find_in(first, at + 1, s.size());
    } else {
      upper_from = at + 1;
    }
  }
}

void RemoveElements(std::string_view s, std::string& out) {
  CloserFinder closers(s, kElementNames);
  ReplaceAtTags(s, out, [&](size_t lt, size_t) {
    const char first = lt + 1 < s.size() ? Lower(s[lt + 1]) : '\0';
    for (size_t i = 0; i < std::size(kElementNames); ++i) {
      if (kElementNames[i][0] != first) continue;
      size_t name_end = NameEnd(s, lt + 1, kElementNames[i]);
      if (name_end == npos) continue;
      size_t end = closers.EndOf(i, name_end);
      if (end != npos) return Hit{lt, end};
    }
    return Hit{};
  });
}

void RemoveElementsWithBlanks(std::string_view s, std::string& out) {
  CloserFinder closers(s, kElementNamesWithTextarea);
  Cursor gt;
  ReplaceAtTags(s, out, [&](size_t lt, size_t floor) {
    const char first = lt + 1 < s.size() ? Lower(s[lt + 1]) : '\0';
    for (size_t i = 0; i < std::size(kElementNamesWithTextarea); ++i) {
      if (kElementNamesWithTextarea[i][0] != first) continue;
      size_t name_end = NameEnd(s, lt + 1, kElementNamesWithTextarea[i]);
      if (name_end == npos) continue;
      size_t close = gt.Find(name_end, [&](size_t f) { return s.find('>', f); });
      if (close == npos) continue;
      size_t end = closers.EndOf(i, close + 1);
      if (end != npos) return Hit{BlankRunStart(s, lt, floor), end};
    }
    return Hit{};
  });
}

void RemoveConditionalComments(std::string_view s, std::string& out) {
  Cursor bracket, closer;
  ReplaceAtTags(s, out, [&](size_t lt, size_t) {
    if (!HasAt(s, lt, "<!--[if")) return Hit{};
    size_t b = bracket.Find(lt + 7, [&](size_t f) { return s.find(']', f); });
    if (b == npos || b + 1 >= s.size() || s[b + 1] != '>') return Hit{};
    size_t c = closer.Find(b + 2, [&](size_t f) { return FindNoCase(s, f, "<![endif]-->"); });
    if (c == npos) return Hit{};
    return Hit{lt, c + 12};
  });
}

void RemoveComments(std::string_view s, std::string& out) {
  Cursor closer;
  ReplaceAtTags(s, out, [&](size_t lt, size_t) {
    if (s.compare(lt, 4, "<!--") != 0) return Hit{};
    size_t c = closer.Find(lt + 4, [&](size_t f) { return s.find("-->", f); });
    if (c == npos) return Hit{};
    return Hit{lt, c + 3};
  });
}

void BreakAtBlockTags(std::string_view s, std::string& out) {
  Cursor stop;
  ReplaceAtTags(s, out, [&](size_t lt, size_t) {
    if (FirstName(s, lt + 1, kBlockBreakTags).end == npos) return Hit{};
    // The names hold neither ">" nor a newline, so the first stop after the
    // "<" is the same whichever name matched.
    size_t at = stop.Find(lt + 1, [&](size_t f) {
      for (size_t i = f; i < s.size(); ++i) {
        if (s[i] == '>' || LineStopLength(s, i) > 0) return i;
      }
      return npos;
    });
    if (at == npos || s[at] != '>') return Hit{};
    return Hit{lt, at + 1, "\r\n"};
  });
}

void RemoveListedTags(std::string_view s, std::string& out) {
  TagTail tail(s);
  ReplaceAtTags(s, out, [&](size_t lt, size_t) {
    size_t pos = lt + 1;
    if (pos < s.size() && s[pos] == '/') ++pos;
    // Names are letters and digits, which the tail reads as one run, so any
    // name that matches leads to the same end.
    NameHit name = FirstName(s, pos, kListedTags);
    if (name.end == npos) return Hit{};
    size_t gt = tail.End(name.end);
    if (gt == npos) return Hit{};
    return Hit{lt, gt + 1};
  });
}

void RemoveMetaAndLinks(std::string_view s, std::string& out) {
  Cursor gt;
  ReplaceAtTags(s, out, [&](size_t lt, size_t floor) {
    NameHit name = FirstName(s, lt + 1, kMetaAndLink);
    if (name.end == npos) return Hit{};
    size_t close = gt.Find(name.end, [&](size_t f) { return s.find('>', f); });
    if (close == npos) return Hit{};
    return Hit{BlankRunStart(s, lt, floor), close + 1};
  });
}

void BreakAfterClosingBlocks(std::string_view s, std::string& out) {
  TagTail tail(s);
  ReplaceAtTags(s, out, [&](size_t lt, size_t) {
    if (lt + 1 >= s.size() || s[lt + 1] != '/') return Hit{};
    NameHit name = FirstName(s, lt + 2, kClosingBlocks);
    if (name.end == npos) return Hit{};
    size_t gt = tail.End(name.end);
    if (gt == npos) return Hit{};
    return Hit{lt, gt + 1, "</", s.substr(lt + 2, name.end - lt - 2), ">\r\n"};
  });
}

void BreakBeforeOpeningBlocks(std::string_view s, std::string& out) {
  TagTail tail(s);
  ReplaceAtTags(s, out, [&](size_t lt, size_t) {
    NameHit name = FirstName(s, lt + 1, kOpeningBlocks);
    if (name.end == npos) return Hit{};
    size_t gt = tail.End(name.end);
    if (gt == npos) return Hit{};
    return Hit{lt, gt + 1, "\r\n<", s.substr(lt + 1, gt - lt - 1), ">"};
  });
}

void BareParagraphAndBreakTags(std::string_view s, std::string& out) {
  TagTail tail(s);
  ReplaceAtTags(s, out, [&](size_t lt, size_t floor) {
    NameHit name = FirstName(s, lt + 1, kParagraphAndBreak);
    if (name.end == npos) return Hit{};
    size_t gt = tail.End(name.end);
    if (gt == npos) return Hit{};
    return Hit{BlankRunStart(s, lt, floor), gt + 1, "<", s.substr(lt + 1, name.end - lt - 1), ">"};
  });
}

void RemoveHiddenElements(std::string_view s, std::string& out) {
  Cursor gt, display;
  std::unique_ptr<CloserTrie> closers;
  ReplaceAtTags(s, out, [&](size_t lt, size_t) {
    size_t word_end = lt + 1;
    while (word_end < s.size() && IsWordChar(s[word_end])) ++word_end;
    const size_t length = word_end - lt - 1;
    if (length == 0) return Hit{};
    size_t close = gt.Find(word_end, [&](size_t f) { return s.find('>', f); });
    if (close == npos) return Hit{};
    // The word (\w+) gives back characters from its end until the rest
    // matches. "display" can start after the whole word, or inside it only
    // where the word ends with it.
    size_t after = display.Find(word_end, [&](size_t f) {
      for (size_t d = FindNoCase(s, f, "display"); d != npos; d = FindNoCase(s, d + 1, "display")) {
        if (DisplayNoneAt(s, d)) return d;
      }
      return npos;
    });
    size_t longest = 0;
    if (after != npos && after < close) {
      longest = length;
    } else if (length > 7 && DisplayNoneAt(s, word_end - 7)) {
      longest = length - 7;
    }
    if (longest == 0) return Hit{};
    if (!closers) closers = std::make_unique<CloserTrie>(s);
    auto prefixes = closers->Prefixes(s.substr(lt + 1, longest));
    for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
      size_t at = closers->FirstAt(it->second, close + 1);
      if (at != npos) return Hit{lt, at + it->first + 3};
    }
    return Hit{};
  });
}

void CollapseBlankRuns(std::string_view s, std::string& out) {
  Splice splice(s, out);
  for (size_t i = 0; i < s.size();) {
    if (!IsBlank(s[i])) {
      ++i;
      continue;
    }
    size_t run = i + 1;
    while (run < s.size() && IsBlank(s[run])) ++run;
    if (run - i >= 2) splice.Replace(i, run, " ");
    i = run;
  }
  splice.Finish();
}

void RemoveLineBreakCharacters(std::string_view s, std::string& out) {
  Without(s, out, "\r\n", [](size_t) -> size_t { return 1; });
}

void JoinTagsAcrossBlanks(std::string_view s, std::string& out) {
  Splice splice(s, out);
  for (size_t gt = s.find('>'); gt != npos; gt = s.find('>', gt + 1)) {
    size_t end = gt + 1;
    while (end < s.size() && IsBlank(s[end])) ++end;
    if (end == gt + 1 || end >= s.size() || s[end] != '<') continue;
    splice.Replace(gt + 1, end);
  }
  splice.Finish();
}

void RemoveBlockClosers(std::string_view s, std::string& out) {
  Without(s, out, "<", [&](size_t i) { return BareTagLength(s, i, kBlockClosers, true); });
}

void RemoveInlineTags(std::string_view s, std::string& out) {
  Without(s, out, "<", [&](size_t i) { return BareTagLength(s, i, kInlineTags, false); });
}

void OneCrPerLineBreakRun(std::string_view s, std::string& out) {
  Splice splice(s, out);
  for (size_t i = FindEitherByte(s, 0, '\r', '\n'); i != npos;
       i = FindEitherByte(s, i, '\r', '\n')) {
    size_t run = i + 1;
    while (run < s.size() && (s[run] == '\r' || s[run] == '\n')) ++run;
    if (run - i > 1 || s[i] != '\r') splice.Replace(i, run, "\r");
    i = run;
  }
  splice.Finish();
}

void DropBlanksAfterLineBreaks(std::string_view s, std::string& out) {
  Splice splice(s, out);
  for (size_t cr = s.find('\r'); cr != npos; cr = s.find('\r', cr + 1)) {
    if (!LineBreakAt(s, cr) || cr + 2 >= s.size() || WideBlankLength(s, cr + 2) == 0) continue;
    splice.Replace(cr + 2, WideBlankRunEnd(s, cr + 2));
    cr = splice.copied() - 1;
  }
  splice.Finish();
}

void JoinBlankLines(std::string_view s, std::string& out) {
  Splice splice(s, out);
  for (size_t cr = s.find('\r'); cr != npos; cr = s.find('\r', cr + 1)) {
    if (!LineBreakAt(s, cr)) continue;
    // The blanks after the break are taken up to the last CR LF among them.
    const size_t run_end = WideBlankRunEnd(s, cr + 2);
    size_t last_break = npos;
    for (size_t j = cr + 2; j + 1 < run_end;) {
      if (LineBreakAt(s, j)) last_break = j;
      j += WideBlankLength(s, j);
    }
    if (last_break == npos) continue;
    splice.Replace(cr + 2, last_break + 2);
    cr = splice.copied() - 1;
  }
  splice.Finish();
}

void TrimBlanksBeforeLineBreaks(std::string_view s, std::string& out) {
  auto blank_length = [&](size_t i) { return WideBlankLength(s, i); };
  Splice splice(s, out);
  size_t i = 0;
  while (i < s.size()) {
    if (!kWideBlankStarts[static_cast<unsigned char>(s[i])] || blank_length(i) == 0) {
      ++i;
      continue;
    }
    // A run of blanks: the match takes it up to its last CR LF that has at
    // least one blank before it; the rest of the run holds no CR LF.
    size_t run_end = i;
    size_t last_break = npos;
    while (run_end < s.size()) {
      size_t len = blank_length(run_end);
      if (len == 0) break;
      if (s[run_end] == '\r' && run_end > i && run_end + 1 < s.size() && s[run_end + 1] == '\n') {
        last_break = run_end;
      }
      run_end += len;
    }
    if (last_break != npos) splice.Replace(i, last_break + 2, "\r\n");
    i = run_end;
  }
  splice.Finish();
}

std::vector<ImgTag> FindImgTags(std::string_view s) {
  std::vector<ImgTag> tags;
  Cursor src, gt;
  auto next_gt = [&](size_t from) {
    return gt.Find(from, [&](size_t f) { return s.find('>', f); });
  };
  size_t pos = 0;
  while (true) {
    size_t lt = FindNoCase(s, pos, "<img");
    if (lt == npos) break;
    // The first "src" at a word start, followed by blanks and "=".
    size_t eq = src.Find(lt + 4, [&](size_t f) {
      for (size_t d = FindNoCase(s, f, "src"); d != npos; d = FindNoCase(s, d + 1, "src")) {
        if (d > 0 && IsWordChar(s[d - 1])) continue;
        size_t e = d + 3;
        while (e < s.size() && IsBlank(s[e])) ++e;
        if (e < s.size() && s[e] == '=') return e;
      }
      return npos;
    });
    // Later "<img" tags only see fewer of the same candidates.
    if (eq == npos) break;
    size_t u = eq + 1;
    while (u < s.size() && IsBlank(s[u])) ++u;
    ImgTag tag{lt, npos, u, u};
    const char quote = u < s.size() ? s[u] : '\0';
    size_t run = (quote == '"' || quote == '\'') ? u + 1 : u;
    size_t run_end = run;
    while (run_end < s.size() && IsUrlChar(s[run_end])) ++run_end;
    if (run > u) {
      if (run_end < s.size() && s[run_end] == quote) {
        size_t close = next_gt(run_end + 1);
        if (close != npos) tag = ImgTag{lt, close + 1, run, run_end};
      } else {
        // The quote is not closed: the empty quote alternative with an empty url.
        size_t close = next_gt(u);
        if (close != npos) tag.end = close + 1;
      }
    } else {
      size_t close = next_gt(run_end);
      if (close != npos) tag = ImgTag{lt, close + 1, u, run_end};
    }
    // Without a ">" after the url no later tag can match either.
    if (tag.end == npos) break;
    tags.push_back(tag);
    pos = tag.end;
  }
  return tags;
}

}  // namespace leafcast::markup
