#pragma once

// Dialogs on the command line: a message box prints its text and answers
// its default button; an input dialog asks on the terminal when standard
// input is one (an empty answer takes the default, end of input cancels),
// else it answers the default value.

#include "runtime/script_thread/script_dialogs.h"

namespace leafcast::cli {

class ConsoleDialogs : public ScriptDialogs {
 public:
  int ShowMessage(const Text& text, MessageKind kind, MessageButtons buttons) override;
  std::optional<Text> ShowInput(const Text& caption, const Text& prompt,
                                const Text& default_value) override;
};

}  // namespace leafcast::cli
