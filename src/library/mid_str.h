#pragma once

#include "text/code_page.h"
#include "text/variant.h"

namespace leafcast {

// The text between the first StartStr and the first OverStr of Source, both
// searched from the start of Source. Without an OverStr and with CanSkipOver,
// the rest after StartStr minus its last character. "" otherwise.
Text GetMidStr(TextView source, TextView start_str, TextView over_str, bool can_skip_over);

// cutstr: a 32-bit integer second argument cuts Source to that many units and
// appends the third argument when something was cut; any other value makes
// it GetMidStr with the second and third arguments as markers.
Text CutStr(const Variant& source, const Variant& start_str_or_len, TextView over_str_or_ext,
            bool can_skip_over);

}  // namespace leafcast
