#pragma once

// Built-in functions of a script thread, one table per topic. Each entry is
// registered with its prototype text and reaches TDoScript::CallMethod under
// its upper-case name.
//
// Error rule: a function reports an expected failure through its result (or
// a log line) as its topic says; anything it throws becomes a run-time error
// of the script, which ends the script with the message as a log line unless
// the script catches it.

#include <vector>

#include "runtime/script_call.h"

namespace leafcast {

class TDoScript;

struct BuiltinFunction {
  const char16_t* prototype;
  Variant (*run)(TDoScript& thread, TfsMethodCall& call);
};

using BuiltinTable = std::vector<BuiltinFunction>;

}  // namespace leafcast
