#pragma once

// The JavaScript every translated script relies on (translation_prelude.js):
// the standard routines of Pascal, Basic and the C dialect, and the helpers
// the translations call (one-based text indexing, integer division, Pascal's
// logical-or-bitwise operators, sets, fixed arrays, exceptions, reference
// parameters). All names begin with "$", which no script identifier can.

#include <string>

namespace leafcast::lang {

// UTF-8 JavaScript; safe to run more than once in one context.
const std::string& PreludeJs();

}  // namespace leafcast::lang
