#pragma once

// The routines around TRegExp that scripts, pages and the text routines use.
//
// They take and return Text and convert to UTF-8 at the object. A caller that
// runs many patterns lends one TRegExp (nullptr: the routine makes and frees
// its own). Pattern errors arrive as RegexError.

#include <optional>

#include "text/code_page.h"
#include "text/reg_exp.h"
#include "text/variant.h"

namespace leafcast {

// The options a plain pattern gets.
inline constexpr RegExOptions kDefaultRegExOptions = preCaseLess | preMultiLine;

// A new object with the default options; pattern and subject are set when
// they are not empty.
std::unique_ptr<TRegExp> CreateRegExp(TextView pattern = {}, TextView subject = {});

// A slash-delimited pattern is "/", the pattern (one character at least), a
// closing "/" and at least one character after it; the trailing characters
// are flag letters (i m s x, u = anchored, a = ungreedy, g = no auto capture;
// others ignored), read back to the nearest "/". When pattern is such a
// pattern it is replaced by the text between the slashes, options receive
// the flags and the result is true; otherwise nothing changes.
bool ParseRegexLiteral(Text& pattern, RegExOptions& options);

// The integer the text of v denotes: optional "+" or "-", then decimal
// digits, or "$" / "0x" / "0X" and up to 8 hexadecimal digits (taken as a
// 32-bit pattern, so "$FFFFFFFF" is -1). No blanks; decimal values must fit
// in 32 bits.
std::optional<int32_t> VariantToInteger(const Variant& v);
inline bool IsIntegerVariant(const Variant& v) { return VariantToInteger(v).has_value(); }

// Matches pattern (slash-delimited, or plain with the default options) in
// source. By mode: an integer (or integer text) -1 gives the pattern itself as
// a "matched" marker, n gives group n; other text gives the group of that
// name; anything else, or no match, gives empty.
Text RegMatch(TextView source, TextView pattern, const Variant& mode = Variant(int32_t{-1}),
              TRegExp* reg_exp = nullptr);

// RegMatch with each non-empty item of the "||" list in turn, up to the first
// that matches; the result of the last item tried.
Text RegMatchAny(TextView source, TextView patterns, const Variant& mode = Variant(int32_t{-1}),
                 TRegExp* reg_exp = nullptr);

// Replaces every match of pattern in source by target (the replacement
// syntax of TRegExp). A "(reg)" prefix is removed first. Empty pattern or
// source: source. A lent object is reset afterwards.
Text RegReplace(TextView source, TextView pattern, TextView target, TRegExp* reg_exp = nullptr);

// Applies the pairs of the "||" list (pattern, target, ...) in order: a
// pattern beginning with "(reg)" (any case) or slash-delimited goes through
// RegReplace, any other is replaced as plain text ignoring case.
Text RegReplaces(TextView source, TextView pairs, TRegExp* reg_exp = nullptr);

}  // namespace leafcast
