#pragma once

// Sub-threads of a script: runthread starts a script on a thread of its own
// whose end calls back into the starting script; waitthread waits for them.

#include "runtime/script_thread/builtin_table.h"

namespace leafcast {

const BuiltinTable& SubThreadBuiltins();

}  // namespace leafcast
