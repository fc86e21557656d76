#pragma once

// A small host for translator tests: lg takes one value, swap2 has two var
// parameters, split returns an array; no other name is defined outside.

#include <map>

#include "runtime/lang/front_end.h"
#include "runtime/lang/token.h"

namespace leafcast::lang {

class TestHost : public HostSignatures {
 public:
  std::optional<std::vector<bool>> VarParams(TextView name) const override {
    static const std::map<Text, std::vector<bool>> functions = {{u"lg", {false}},
                                                                {u"swap2", {true, true}},
                                                                {u"funcall", {false, true, true}},
                                                                {u"split", {false, false}}};
    auto it = functions.find(LowerAscii(name));
    if (it == functions.end()) return std::nullopt;
    return it->second;
  }
  bool Knows(TextView name) const override { return VarParams(name).has_value(); }
  bool KnowsAll() const override { return knows_all; }
  // False: names of units the translator cannot see may be used.
  bool knows_all = true;
};

}  // namespace leafcast::lang
