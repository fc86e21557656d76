#pragma once

// The message box and input dialog behind `alert` and `input`. They run on
// the main thread; the GUI shows Qt dialogs, the command line prints and
// answers by default, tests answer from a table.

#include <optional>

#include "text/code_page.h"

namespace leafcast {

enum class MessageKind { kInformation, kWarning, kError };

enum class MessageButtons { kOk, kOkCancel, kAbortRetryIgnore, kYesNoCancel, kYesNo, kRetryCancel };

// Button numbers as scripts see them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// `alert`'s tp and mb numbers: 1 error, 2 warning, else information; 0..5 the
// button sets in the order above, anything else OK.
MessageKind MessageKindOf(int tp);
MessageButtons MessageButtonsOf(int mb);
// The first button of a set, the one a dialog answers by default.
int DefaultButton(MessageButtons buttons);

class ScriptDialogs {
 public:
  virtual ~ScriptDialogs() = default;
  // A modal message box; returns the number of the button pressed.
  virtual int ShowMessage(const Text& text, MessageKind kind, MessageButtons buttons) = 0;
  // A modal input dialog; the edited text, or nullopt when cancelled.
  virtual std::optional<Text> ShowInput(const Text& caption, const Text& prompt,
                                        const Text& default_value) = 0;
};

// The process's dialogs, or null: then a message box answers its default
// button and an input dialog its default value.
void SetScriptDialogs(ScriptDialogs* dialogs);
ScriptDialogs* GetScriptDialogs();

}  // namespace leafcast
