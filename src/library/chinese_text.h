#pragma once

#include "text/code_page.h"

namespace leafcast {

// Simplified to traditional Chinese and back. The result always has the
// length of the input: a character whose counterpart would change the length
// stays as it is. "" when the system has no conversion tables.
Text GbToBig(TextView s);
Text BigToGb(TextView s);

// Full-width letters, digits, punctuation and the ideographic space to their
// ASCII forms (and full-width katakana to half-width). The result is exactly
// what the mapping wrote; "" when the system has no mapping.
Text FullToHalf(TextView s);

}  // namespace leafcast
