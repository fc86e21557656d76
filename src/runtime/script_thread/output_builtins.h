#pragma once

// Log lines, dialogs, saving text, waiting, stopping, and resetting or
// redirecting the request object: lg, echo, print, alert, input, save,
// sleep, stop, IsStop, cleardowncache, setproxy.

#include "runtime/script_thread/builtin_table.h"

namespace leafcast {

const BuiltinTable& OutputBuiltins();

}  // namespace leafcast
