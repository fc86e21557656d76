#pragma once

// Pascal-form prototype texts, the way host functions are declared:
//   "function split(Source:string;SplitStr:string='||'):ArrayString"
//   "procedure IntSort(var arr:array of integer);"
//   "constructor Create(regex:string='';source:String='')"
// A head that begins with "function" is a function even when it ends in ");":
// its result type is the type after its last colon.

#include <vector>

#include "text/variant.h"

namespace leafcast {

enum class PrototypeKind { kFunction, kProcedure, kConstructor };

struct PrototypeParam {
  Text name;
  Text type;  // as written, e.g. "string", "array of integer"; "variant" when untyped
  bool is_var = false;
  bool is_const = false;
  bool has_default = false;
  Variant default_value;  // the literal after "=", typed by its form
};

struct Prototype {
  PrototypeKind kind = PrototypeKind::kProcedure;
  Text name;
  std::vector<PrototypeParam> params;
  Text result_type;  // empty for procedures and constructors

  bool HasVarParams() const;
};

// Parses a prototype text. Throws std::invalid_argument naming the fault when
// the text is not a prototype.
Prototype ParsePrototype(TextView head);

// Reads a Pascal literal as written after "=" in a head: quoted text (with ''
// and #nn), true/false, nil, integers and reals. Anything else stays text.
Variant ParsePascalLiteral(TextView literal);

}  // namespace leafcast
