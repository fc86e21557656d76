/*
 * Cuts the pattern into lower-cased literal pieces, each marking whether the gap before it
 * captures, then walks the lower-cased source once. Each piece is searched from where the previous
 * one ended, and the source text in each capturing gap is appended. Positions in the lower-cased
 * copy match the source because AsciiLower keeps the length.
 */
#include "library/mask_match.h"

#include <vector>

#include "text/reg_exp.h"
#include "text/split.h"
#include "text/text_search.h"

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

// The first piece of each part between hide masks gets capture_before false; later pieces in that
// part follow a capture mask.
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
  // Without a capture mask there is nothing to return.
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
    // A final empty piece means the pattern ends in a mask; after a capture mask it takes the
    // whole rest of the source.
    if (piece.text.empty() && i + 1 == pieces.size()) {
      if (piece.capture_before) append(source.substr(consumed));
      return result;
    }
    // An empty piece anywhere else (a mask at the start or two side by side) gives npos and so "".
    const size_t found = piece.text.empty()
                             ? TextView::npos
                             : FindText(TextView(lower).substr(consumed), piece.text);
    if (found == TextView::npos) return {};
    // Worked case: pieces "x=" and ";" (capture before) on "x=1;y": "x=" is at 0, consumed becomes
    // 2; ";" is at 1 in "1;y", so "1" is appended and consumed becomes 4.
    if (i > 0 && piece.capture_before) append(source.substr(consumed, found));
    consumed += found + piece.text.size();
  }
  return result;
}

}  // namespace leafcast
