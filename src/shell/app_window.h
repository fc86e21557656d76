#pragma once

// What the shell asks of the window around it. The GUI implements it over
// its main window; the terminal and tests implement what they need (every
// member has a do-nothing default). Called on the main thread.

#include <memory>

#include "shell/page.h"
#include "text/code_page.h"

namespace leafcast {

class AppWindow {
 public:
  virtual ~AppWindow() = default;

  // Asks the main window to close; its close handler calls
  // Application::FormClose, which stops every script.
  virtual void CloseWindow() {}
  // The desktop's "open" for a folder, file or address.
  virtual void OpenWithShell(const Text& target) { (void)target; }
  // The search page, where `search` calls "dosearch"; null when none.
  virtual std::shared_ptr<Page> SearchPage() { return nullptr; }
  // A message box.
  virtual void ShowMessage(const Text& text) { (void)text; }
  // The send dialog for a finished file.
  virtual void OpenSendDialog(const Text& file, bool auto_send) {
    (void)file;
    (void)auto_send;
  }
};

}  // namespace leafcast
