#pragma once

// The one exception type of the script engine facade.
//
// A host event throws it (or any std::exception) to raise a run-time error in
// the script; the script may catch it, and an uncaught one ends the run with
// its message. The facade throws it from calls into a script (TfsItem::Call)
// when the script fails or is stopped.

#include <stdexcept>

#include "text/code_page.h"

namespace leafcast {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(Text message, bool stopped = false)
      : std::runtime_error(TextToUtf8(message)), message_(std::move(message)), stopped_(stopped) {}

  const Text& message() const { return message_; }
  // True when the script was stopped by Terminate rather than failing.
  bool stopped() const { return stopped_; }

 private:
  Text message_;
  bool stopped_ = false;
};

}  // namespace leafcast
