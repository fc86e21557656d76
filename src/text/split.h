#pragma once

// Splitting a text at a plain or a regular-expression separator.

#include <vector>

#include "text/code_page.h"
#include "text/reg_exp.h"

namespace leafcast {

using TArrStr = std::vector<Text>;

// The pieces between occurrences of separator (case-sensitive), empty pieces
// included; an empty separator never matches. Always at least one piece.
TArrStr SplitToStrings(TextView text, TextView separator);

// A slash-delimited separator is a pattern (its flags, or caseless and
// multiline without flags) and splits at its matches through the lent object
// or one of its own; any other separator splits as SplitToStrings. Always at
// least one piece. Pattern errors arrive as RegexError.
TArrStr Split(TextView source, TextView separator, TRegExp* reg_exp = nullptr);

}  // namespace leafcast
