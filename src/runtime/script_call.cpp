/*
 * Holds one call's arguments with a written flag per slot; reads past the end yield a shared
 * unassigned value, and writes past it grow both vectors, leaving the gap unassigned and
 * unwritten. Negative writes are ignored.
 */
#include "runtime/script_call.h"

namespace leafcast {
namespace {

const Variant kUnassigned;
const VariantArray kNoItems;

}  // namespace

const Variant& TfsMethodCall::GetVParam(int i) const {
  if (i < 0 || i >= static_cast<int>(params_.size())) return kUnassigned;
  return params_[i];
}

const VariantArray& TfsMethodCall::ArrayArg(int i) const {
  const Variant& v = GetVParam(i);
  if (v.IsArray()) return v.Array();
  if (v.IsUnassigned() || v.IsNull()) return kNoItems;
  throw ConversionError("Variant is not an array");
}

void TfsMethodCall::SetVParam(int i, Variant value) {
  if (i < 0) return;
  if (i >= static_cast<int>(params_.size())) {
    params_.resize(i + 1);
    written_.resize(i + 1, false);
  }
  params_[i] = std::move(value);
  written_[i] = true;
}

}  // namespace leafcast
