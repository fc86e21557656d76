/*
 * Turns alert's numeric type and button codes into a message kind and button set, gives each set's
 * default answer and keeps the process-wide dialogs pointer.
 */
#include "runtime/script_thread/script_dialogs.h"

#include <atomic>

namespace leafcast {
namespace {

// Atomic, so a script thread reading it while the host sets it sees one whole pointer. Storing it
// takes no ownership.
std::atomic<ScriptDialogs*> g_dialogs{nullptr};

}  // namespace

// tp 0, 3 or any other number gives information.
MessageKind MessageKindOf(int tp) {
  switch (tp) {
    case 1:
      return MessageKind::kError;
    case 2:
      return MessageKind::kWarning;
    default:
      return MessageKind::kInformation;
  }
}

// mb 0, a negative number or anything above 5 gives OK.
MessageButtons MessageButtonsOf(int mb) {
  switch (mb) {
    case 1:
      return MessageButtons::kOkCancel;
    case 2:
      return MessageButtons::kAbortRetryIgnore;
    case 3:
      return MessageButtons::kYesNoCancel;
    case 4:
      return MessageButtons::kYesNo;
    case 5:
      return MessageButtons::kRetryCancel;
    default:
      return MessageButtons::kOk;
  }
}

int DefaultButton(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kOk:
    case MessageButtons::kOkCancel:
      return kIdOk;
    case MessageButtons::kAbortRetryIgnore:
      return kIdAbort;
    case MessageButtons::kYesNoCancel:
    case MessageButtons::kYesNo:
      return kIdYes;
    case MessageButtons::kRetryCancel:
      return kIdRetry;
  }
  // Reached only for a value outside the enumerators.
  return kIdOk;
}

void SetScriptDialogs(ScriptDialogs* dialogs) { g_dialogs.store(dialogs); }

ScriptDialogs* GetScriptDialogs() { return g_dialogs.load(); }

}  // namespace leafcast
