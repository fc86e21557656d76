#pragma once

// TFunctions: the general function library that every script sees. It is a
// script module (TfsScript::AddModule): created once against the global unit, it registers the
// constants SplitStr, UseRegStr and MAXINT, the array type ArrayString and 65
// function heads, all served by one dispatcher, CallMethod.

#include <memory>
#include <vector>

#include "runtime/fs_script.h"

namespace leafcast {

class TFunctions {
 public:
  // The routine behind one function; `scope` is the script the call looks
  // names up in.
  using Handler = Variant (*)(TfsMethodCall& call, TfsScript& scope);

  // Clears the global unit's program, sets its syntax to "JS", marks it as a
  // global unit (IsGlobalUnit) and registers everything on it; the registered
  // events keep the module alive.
  static std::shared_ptr<TFunctions> Create(TfsScript& global_unit);

  // One call of a library function; `name` is its upper-case name. Functions
  // registered without behaviour (free, selfile, seldir) and unknown names
  // give 0. Errors reach the script as run-time errors: FunctionError, the
  // ConversionError of an argument that does not convert, and the documented
  // error types of the routines behind each function.
  //
  // isset, funexists and funcall look names up in the script that makes the
  // call (TfsScript::Current): its own declarations, its host names, then the
  // global unit (the library's functions and what the initial script
  // declared). Locals of the calling procedure are not visible to them.
  Variant CallMethod(const Text& name, TfsMethodCall& call);

  // The 65 heads, in registration order.
  static const std::vector<Text>& Heads();

 private:
  explicit TFunctions(TfsScript& global_unit) : global_unit_(global_unit) {}

  // Runs a resolved handler; nullptr (no behaviour, unknown name) gives 0.
  Variant Run(Handler handler, TfsMethodCall& call);

  TfsScript& global_unit_;
};

// Adds the module to TfsScript's module list: every global unit that runs its
// modules gets one TFunctions. Call once at start-up.
void RegisterFunctionsModule();

}  // namespace leafcast
