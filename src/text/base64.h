#pragma once

#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// Standard Base64 with "=" padding and no line breaks.
Text Base64Encode(std::string_view data);

// The lenient decoder scripts rely on: whole groups of four only, unknown
// characters decode as all bits set, and the first padded group ends the
// input. Never fails; malformed input gives corrupted or shortened output.
Bytes Base64Decode(std::string_view data);

}  // namespace leafcast
