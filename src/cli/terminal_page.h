#pragma once

// The page of `leafcast run`: the terminal stands where the search page
// would, so the callbacks a script names for its page are printed. The log
// callback prints its message, the run-over callback the task's end and
// its values, any other function its name and arguments.

#include <functional>
#include <string>

#include "shell/page.h"
#include "text/code_page.h"

namespace leafcast::cli {

// The page function names `leafcast run` gives a script for its log lines
// and its end.
inline const Text kTerminalLogFunction = u"leafcastLog";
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

// The parameter text with the terminal's log and run-over callbacks put in
// front, in the text's own separator; names the text sets itself win.
Text WithTerminalCallbacks(const Text& params);

}  // namespace leafcast::cli
