#pragma once

#include <stdexcept>
#include <string>

#include "text/code_page.h"

namespace leafcast {

// The one exception type the library's routines throw for a failure that a
// script must see as a run-time error; what() is the exact message (UTF-8).
class FunctionError : public std::runtime_error {
 public:
  explicit FunctionError(const std::string& message) : std::runtime_error(message) {}
  explicit FunctionError(TextView message) : std::runtime_error(TextToUtf8(message)) {}
};

}  // namespace leafcast
