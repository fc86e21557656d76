#pragma once

// The front-end interface and the registry of front-ends by language name. A
// front-end turns a script written in another language into JavaScript for
// the engine. Line N of the source stays on line N of the output, so engine
// errors point at the source line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace leafcast::lang {

// What a front-end may ask about the host names the engine has registered.
class HostSignatures {
 public:
  virtual ~HostSignatures() = default;
  // For a host function (name without regard to case): one flag per
  // parameter, true for a var parameter. nullopt when no such host function.
  virtual std::optional<std::vector<bool>> VarParams(TextView name) const = 0;
};

struct Translation {
  bool ok = false;
  std::string js;       // UTF-8 JavaScript, line for line with the source
  std::string prelude;  // UTF-8 JavaScript the engine runs once per context before any script
  Text error;           // compile error message when !ok
  int line = 0;         // error position, counted from 1
  int column = 0;
};

// Var parameters of host functions: after every call of a host function that
// has var parameters, the engine sets the global `__varout` to an array holding
// the final value of each parameter (by position). The JS dialect cannot pass a
// variable by reference and only sees arrays changed in place; a front-end for a
// language with var parameters assigns the caller's variables from `__varout`.
//
// Reference parameters of script routines: a front-end names a parameter that
// its routine takes by reference with the suffix "$ref" (kRefParamSuffix) in
// the JavaScript it emits, and reads and writes it as `name$ref.v`. Callers in
// the script pass a box with a `v` property; a host that calls the routine
// (funcall) sees the suffix on the function's parameters, passes boxes in the
// same way and reads the final values back. Script names cannot hold "$".
//
// Units: a front-end turns its language's include form into a line
// `#include "NAME"` at the same line of its output; the engine resolves it and
// translates the unit with the front-end its first line names, else this one.
inline constexpr char16_t kRefParamSuffix[] = u"$ref";

using FrontEnd = Translation (*)(TextView source, const HostSignatures& host);

// Registers a front-end under a language name (compared without regard to case).
void RegisterFrontEnd(TextView name, FrontEnd front_end);

// The front-end of a language, or nullptr when none is registered.
FrontEnd FindFrontEnd(TextView name);

}  // namespace leafcast::lang
