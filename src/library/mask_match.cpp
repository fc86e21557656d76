#include "library/mask_match.h"

#include <vector>

#include "text/reg_exp.h"
#include "text/split.h"

namespace leafcast {
namespace {

struct Piece {
  Text text;
  bool capture_before = false;  // the gap before this piece is a capture mask
};

Text AsciiLower(TextView s) {
  Text out(s);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  }
  return out;
}

// Knuth-Morris-Pratt from `from` on: linear in haystack and needle.
size_t KmpFind(TextView haystack, TextView needle, size_t from) {
  std::vector<size_t> border(needle.size(), 0);
  for (size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  for (size_t i = from, k = 0; i < haystack.size(); ++i) {
    while (k > 0 && haystack[i] != needle[k]) k = border[k - 1];
    if (haystack[i] == needle[k]) ++k;
    if (k == needle.size()) return i + 1 - needle.size();
  }
  return TextView::npos;
}

// The plain search is fastest on real pages, but a page built against it
// ("aaaa..." and a piece "aaa...ab") makes it quadratic; once it has compared
// far more units than it has advanced, the rest is searched in linear time.
size_t Find(TextView haystack, TextView needle) {
  if (needle.size() < 4) return haystack.find(needle);
  size_t compared = 0;
  size_t pos = 0;
  while (true) {
    const size_t at = haystack.find(needle[0], pos);
    if (at == TextView::npos || needle.size() > haystack.size() - at) return TextView::npos;
    size_t k = 1;
    while (k < needle.size() && haystack[at + k] == needle[k]) ++k;
    if (k == needle.size()) return at;
    compared += k;
    pos = at + 1;
    if (compared > 4 * pos + 4096) return KmpFind(haystack, needle, pos);
  }
}

std::vector<Piece> CutPattern(TextView pattern, TextView mask_hide, TextView mask_match) {
  std::vector<Piece> pieces;
  for (const Text& part : Split(pattern, mask_hide)) {
    bool first = true;
    for (Text& text : Split(part, mask_match)) {
      pieces.push_back({AsciiLower(text), !first});
      first = false;
    }
  }
  return pieces;
}

}  // namespace

Text MaskMatch(TextView source, TextView pattern, TextView contact, TextView mask_hide,
               TextView mask_match) {
  if (mask_match.empty() || pattern.find(mask_match) == TextView::npos) return {};
  std::vector<Piece> pieces;
  try {
    pieces = CutPattern(pattern, mask_hide, mask_match);
  } catch (const RegexError&) {
    return {};  // a mask in the pattern form that does not compile cuts nothing
  }
  const Text lower = AsciiLower(source);
  Text result;
  auto append = [&](TextView captured) {
    if (!result.empty()) result += contact;
    result += captured;
  };
  size_t consumed = 0;  // units of the source before the rest still to search
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (consumed >= lower.size()) return result;
    const Piece& piece = pieces[i];
    if (piece.text.empty() && i + 1 == pieces.size()) {
      if (piece.capture_before) append(source.substr(consumed));
      return result;
    }
    const size_t found =
        piece.text.empty() ? TextView::npos : Find(TextView(lower).substr(consumed), piece.text);
    if (found == TextView::npos) return {};
    if (i > 0 && piece.capture_before) append(source.substr(consumed, found));
    consumed += found + piece.text.size();
  }
  return result;
}

}  // namespace leafcast
