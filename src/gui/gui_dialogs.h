#pragma once

// alert and input of the scripts as Qt dialogs over the main window.

#include <QPointer>
#include <QWidget>

#include "runtime/script_thread/script_dialogs.h"

namespace leafcast {

class GuiDialogs : public ScriptDialogs {
 public:
  // `owner` is the window the dialogs belong to; it may go away first.
  explicit GuiDialogs(QWidget* owner) : owner_(owner) {}

  int ShowMessage(const Text& text, MessageKind kind, MessageButtons buttons) override;
  std::optional<Text> ShowInput(const Text& caption, const Text& prompt,
                                const Text& default_value) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace leafcast
