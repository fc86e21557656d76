/*
 * Stands in as the page for `leafcast run`: each call from the application becomes one printed
 * line or is dropped. The parameter text given to a script gets the terminal's run-over callback
 * put in front.
 */
#include "cli/terminal_page.h"

namespace leafcast::cli {

std::string PageValueText(const PageValue& value) {
  if (auto* text = std::get_if<std::u16string>(&value)) return TextToUtf8(*text);
  if (auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
  if (auto* boolean = std::get_if<bool>(&value)) return *boolean ? "true" : "false";
  return "undefined";
}

void TerminalPage::CallFunction(const std::u16string& name, const std::vector<PageValue>& args) {
  // Checks that argument i exists and holds the same type as the sample value passed in.
  auto is = [&args]<typename T>(size_t i, T) {
    return i < args.size() && std::holds_alternative<T>(args[i]);
  };
  const bool from_task = is(0, std::int64_t{});
  // A (task id, text) call is dropped, and so is any call of three or more arguments starting with
  // a task id and two texts.
  if (from_task && args.size() == 2 && is(1, std::u16string())) return;
  if (from_task && args.size() >= 3 && is(1, std::u16string()) && is(2, std::u16string())) return;
  std::string line;
  // A task id followed by a bool is the run-over shape: true prints "stopped", false prints
  // "over", and the remaining values follow.
  if (from_task && is(1, false)) {
    line = "[task " + PageValueText(args[0]) + " " +
           (std::get_if<bool>(&args[1]) && std::get<bool>(args[1]) ? "stopped" : "over") + "]";
    for (size_t i = 2; i < args.size(); ++i) line += " " + PageValueText(args[i]);
    print_(line);
    return;
  }
  line = TextToUtf8(name) + "(";
  for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + PageValueText(args[i]);
  print_(line + ")");
}

void TerminalPage::Navigate(const std::u16string& url) { print_("[navigate] " + TextToUtf8(url)); }

void TerminalPage::ShowHtml(const std::u16string& html) { print_(TextToUtf8(html)); }

Text WithTerminalCallbacks(const Text& params) {
  Text separator = u"||";
  Text rest = params;
  Text prefix;
  // A text starting with "|-" names its own separator up to "-|". Example: "|-;-|a;b" keeps prefix
  // "|-;-|" and gives "|-;-|_callbackrunover;leafcastRunOver;a;b".
  if (params.starts_with(u"|-")) {
    size_t end = params.find(u"-|", 2);
    // Without a closing "-|", the whole text is kept as it is and "||" is used.
    if (end != Text::npos) {
      separator = params.substr(2, end - 2);
      prefix = params.substr(0, end + 2);
      rest = params.substr(end + 2);
    }
  }
  Text ours = u"_callbackrunover" + separator + kTerminalRunOverFunction;
  // When nothing follows, no trailing separator is added.
  if (rest.empty()) return prefix + ours;
  return prefix + ours + separator + rest;
}

}  // namespace leafcast::cli
