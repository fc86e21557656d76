#pragma once

// A web page the program talks to: the search page, the log page or the send
// dialog's page. The shell calls page functions through this interface only,
// so the GUI implements it over the browser and tests implement it with a
// recorder. Every member is called on the main thread.
//
// Scripts bound to a page hold a std::weak_ptr<Page>: once the page is gone,
// its callbacks are dropped instead of reaching a closed window.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace leafcast {

// An argument of a page function or a result of a page method: none
// (undefined in the page), text, integer or boolean.
using PageValue = std::variant<std::monostate, std::u16string, std::int64_t, bool>;

// A call of a page function: the function's name and its arguments in order.
struct PageCall {
  std::u16string function;
  std::vector<PageValue> args;
};

// What a page method called through the bridge gives back to its page: the
// result (none leaves it undefined), the page calls the calling page must
// make before the call returns (a page inside a synchronous call cannot be
// called into from outside), or an error that the page sees as an exception.
struct PageMethodResult {
  PageValue value;
  std::vector<PageCall> calls;
  std::optional<std::u16string> error;
};

class Page {
 public:
  virtual ~Page() = default;

  // Calls the page's global function `name` with the arguments in order.
  // Fire and forget: a browser runs page script asynchronously, and a
  // missing function or a failing call is the page's own matter.
  virtual void CallFunction(const std::u16string& name, const std::vector<PageValue>& args) = 0;

  virtual void Navigate(const std::u16string& url) = 0;

  // Replaces the page's document with the given HTML.
  virtual void ShowHtml(const std::u16string& html) = 0;
};

}  // namespace leafcast
