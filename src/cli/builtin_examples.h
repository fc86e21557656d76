#pragma once

// One line of JavaScript per built-in function, for the script reference.

#include <string_view>

namespace leafcast::cli {

// The example for the function of that name (any letter case); empty when
// there is none.
std::string_view BuiltinExample(std::string_view name);

}  // namespace leafcast::cli
