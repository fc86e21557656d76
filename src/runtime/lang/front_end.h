#pragma once

// The front-end interface and the registry of front-ends by language name. A
// front-end turns a script written in another language into JavaScript for
// the engine. Line N of the source stays on line N of the output, so engine
// errors point at the source line.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace leafcast::lang {

// The names a translated unit declares at its top level with what the
// front-end knows of them (types, parameter modes), for the units that
// include it. Only the front-ends look inside.
struct UnitSymbols;

// What a front-end may ask about the names defined outside the text it
// translates.
class HostSignatures {
 public:
  virtual ~HostSignatures() = default;
  // For a host function (name without regard to case): one flag per
  // parameter, true for a var parameter. nullopt when no such host function.
  virtual std::optional<std::vector<bool>> VarParams(TextView name) const = 0;
  // True when the host defines `name` (without regard to case): a function,
  // class, object, variable, constant or type it registered, or a name the
  // global unit declares. A front-end reports a name that neither the text,
  // its units nor the host define as a compile error at its line.
  virtual bool Knows(TextView name) const = 0;
  // The symbols of the units the text includes, innermost first; empty
  // while those are not translated yet.
  virtual std::vector<std::shared_ptr<const UnitSymbols>> Units() const { return {}; }
  // False while some names defined outside cannot be known (the units are
  // not translated yet, or one is JavaScript): unknown names then wait for
  // run time.
  virtual bool KnowsAll() const { return true; }
};

struct Translation {
  bool ok = false;
  std::string js;       // UTF-8 JavaScript, line for line with the source
  std::string prelude;  // UTF-8 JavaScript the engine runs once per context before any script
  Text error;           // compile error message when !ok
  int line = 0;         // error position, counted from 1
  int column = 0;
  std::shared_ptr<const UnitSymbols> symbols;  // what the text declares, when ok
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
