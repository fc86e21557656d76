#pragma once

// What a host event receives and may write back during one call from a script.

#include <cstdint>
#include <functional>
#include <vector>

#include "text/variant.h"
#include "text/variant_convert.h"

namespace leafcast {

class TfsMethodCall {
 public:
  TfsMethodCall(std::vector<Variant> params, int count)
      : params_(std::move(params)), written_(params_.size(), false), count_(count) {}

  // The number of declared parameters (for a ".SET" of a default property: the
  // number of index parameters; the assigned value then sits at index Count()).
  int Count() const { return count_; }

  // Argument i with the head's defaults applied; unassigned beyond the values
  // given. Writing a var parameter changes the caller's array in place (and is
  // handed to front-ends through `__varout`); writing a value parameter only
  // changes this call's copy.
  const Variant& GetVParam(int i) const;
  void SetVParam(int i, Variant value);

  bool Written(int i) const {
    return i >= 0 && i < static_cast<int>(written_.size()) && written_[i];
  }
  int Size() const { return static_cast<int>(params_.size()); }

  // Argument i read under the ordinary conversions of text/variant_convert.h,
  // the one way built-ins read their arguments. A value that does not convert
  // throws ConversionError, which the script sees as a run-time error.
  Text TextArg(int i) const { return AsText(GetVParam(i)); }
  ByteString BytesArg(int i) const { return AsBytes(GetVParam(i)); }
  int32_t IntegerArg(int i) const { return AsInteger(GetVParam(i)); }
  bool BooleanArg(int i) const { return AsBoolean(GetVParam(i)); }
  // An array argument; a missing (unassigned or null) one is empty, anything
  // else throws ConversionError("Variant is not an array").
  const VariantArray& ArrayArg(int i) const;

 private:
  std::vector<Variant> params_;
  std::vector<bool> written_;
  int count_ = 0;
};

// Event of functions, methods, constructors and default properties: the
// instance (nullptr for plain functions), its class name (empty for plain
// functions), the name in upper case (".GET"/".SET" appended for default
// properties), and the call. The result is the function's value.
using TfsMethodEvent = std::function<Variant(void* instance, const Text& class_name,
                                             const Text& name, TfsMethodCall& call)>;
// Property getter and setter; the property name arrives in upper case.
using TfsGetPropEvent =
    std::function<Variant(void* instance, const Text& class_name, const Text& name)>;
using TfsSetPropEvent = std::function<void(void* instance, const Text& class_name, const Text& name,
                                           const Variant& value)>;

}  // namespace leafcast
