#pragma once

// The script class TRegExp over the thread's regular-expression objects:
// `_RegExp`, objects made with CreateReg or `new TRegExp(...)`, and the
// object regpick hands to its callback.

#include "runtime/host_registry.h"

namespace leafcast {

class TDoScript;

// Registers the members on `cls`. A member used on an object the thread no
// longer holds (freed, or another thread's) raises a run-time error.
void RegisterRegExpClass(TfsClassVariable& cls, TDoScript& thread);

}  // namespace leafcast
