#include "runtime/script_call.h"

namespace leafcast {
namespace {

const Variant kUnassigned;

}  // namespace

const Variant& TfsMethodCall::GetVParam(int i) const {
  if (i < 0 || i >= static_cast<int>(params_.size())) return kUnassigned;
  return params_[i];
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
