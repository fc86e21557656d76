#pragma once

// The page of `leafcast run`: the terminal stands where the search page
// would. Log lines reach the terminal from the application itself, so the
// page skips the calls shaped like a log callback (task id, text) or a speed
// callback (task id, speed, progress, ...); it prints a run-over callback
// (task id, stopped, values...) as the task's end with its values, and any
// other call as its name and arguments.

#include <functional>
#include <string>

#include "shell/page.h"
#include "text/code_page.h"

namespace leafcast::cli {

// The run-over function `leafcast run` gives a script that names none.
inline const Text kTerminalRunOverFunction = u"leafcastRunOver";

class TerminalPage : public Page {
 public:
  // `print` gets one line (UTF-8, no line end).
  explicit TerminalPage(std::function<void(const std::string&)> print) : print_(std::move(print)) {}

  void CallFunction(const std::u16string& name, const std::vector<PageValue>& args) override;
  void Navigate(const std::u16string& url) override;
  void ShowHtml(const std::u16string& html) override;

 private:
  std::function<void(const std::string&)> print_;
};

// A page value as the terminal shows it.
std::string PageValueText(const PageValue& value);

// The parameter text with the terminal's run-over callback put in front, in
// the text's own separator; a name the text or the script sets wins.
Text WithTerminalCallbacks(const Text& params);

}  // namespace leafcast::cli
