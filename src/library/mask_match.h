#pragma once

#include "text/code_page.h"

namespace leafcast {

// Picks values out of a source with a pattern of literal text and two masks:
// maskhide ("[*]") skips any text, maskmatch ("(*)") captures it. Each literal
// piece is found at its first occurrence after the previous one (ASCII
// letters without regard to case, no backtracking); captures keep the
// source's case and are joined by `contact`. A pattern without a capture
// mask, or with a mask at its start or two side by side, gives "". When the
// source runs out with pieces left, the captures so far are returned.
// Linear in the source: each piece costs one search from where the last
// one ended. Never throws.
Text MaskMatch(TextView source, TextView pattern, TextView contact, TextView mask_hide,
               TextView mask_match);

}  // namespace leafcast
