/*
 * Shows the scripts' message and input requests as Qt dialogs. Each button set maps to standard Qt
 * buttons paired with the ids the scripts expect, and the pressed button is mapped back to its id.
 * The owner is held through a QPointer, so if the window has already gone, the dialog opens with
 * no parent and an empty title.
 */
#include "gui/gui_dialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <utility>
#include <vector>

namespace leafcast {
namespace {

std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kOk:
      return {{QMessageBox::Ok, kIdOk}};
    case MessageButtons::kOkCancel:
      return {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}};
    case MessageButtons::kAbortRetryIgnore:
      return {{QMessageBox::Abort, kIdAbort},
              {QMessageBox::Retry, kIdRetry},
              {QMessageBox::Ignore, kIdIgnore}};
    case MessageButtons::kYesNoCancel:
      return {
          {QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
    case MessageButtons::kYesNo:
      return {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}};
    case MessageButtons::kRetryCancel:
      return {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}};
  }
  // A button-set value outside the listed cases gets a single OK button.
  return {{QMessageBox::Ok, kIdOk}};
}

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::kError:
      return QMessageBox::Critical;
    case MessageKind::kWarning:
      return QMessageBox::Warning;
    case MessageKind::kInformation:
      break;
  }
  // Information, and any value outside the listed cases, gets the information icon.
  return QMessageBox::Information;
}

}  // namespace

int GuiDialogs::ShowMessage(const Text& text, MessageKind kind, MessageButtons buttons) {
  QWidget* owner = owner_;
  QMessageBox box(IconOf(kind), owner ? owner->windowTitle() : QString(),
                  QString::fromStdU16String(text), QMessageBox::NoButton, owner);
  const auto choices = ButtonsOf(buttons);
  for (const auto& [button, id] : choices) box.addButton(button);
  // The first button of the set is the default, for example Yes for yes/no/cancel.
  box.setDefaultButton(choices.front().first);
  // Only standard buttons were added, so exec returns the StandardButton that was pressed.
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& [button, id] : choices) {
    if (button == pressed) return id;
  }
  // Closed without a button: the set's last button, its way out.
  return choices.back().second;
}

std::optional<Text> GuiDialogs::ShowInput(const Text& caption, const Text& prompt,
                                          const Text& default_value) {
  bool ok = false;
  QString value = QInputDialog::getText(owner_, QString::fromStdU16String(caption),
                                        QString::fromStdU16String(prompt), QLineEdit::Normal,
                                        QString::fromStdU16String(default_value), &ok);
  // Cancel or closing the dialog returns no value, which is different from an accepted empty text.
  if (!ok) return std::nullopt;
  return value.toStdU16String();
}

}  // namespace leafcast
