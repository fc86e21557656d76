#pragma once

// The twenty methods a page calls through its external object
// (`window.external.run(...)`), as a dispatch table: the name's index in
// ExternalNames is its id, names are looked up without regard to case, and
// arguments arrive in the order the page wrote them.
//
// Results are text, integer, boolean or none. A method given fewer arguments
// than it reads fails with a message; the configuration methods with no
// argument or more than three, and regmatch with one or more than three, do
// nothing; errors of `search` and `_close` are swallowed; every other error
// comes back as the message the page sees as an exception. `matchcall`
// returns the page calls to make, one per match in order.
//
// Called on the main thread.

#include <memory>
#include <vector>

#include "shell/page.h"
#include "text/code_page.h"

namespace leafcast {

class Application;

// The method names in id order.
const std::vector<Text>& ExternalNames();
// The id of a method name in any letter case; -1 when there is none.
int PageMethodId(TextView name);

class PageMethods {
 public:
  explicit PageMethods(Application& app) : app_(app) {}

  // Runs method `id` for the page `caller` (the page that called; scripts it
  // starts are bound to it). An id outside the table does nothing.
  PageMethodResult Invoke(const std::shared_ptr<Page>& caller, int id, std::vector<PageValue> args);

 private:
  PageMethodResult Run(const std::shared_ptr<Page>& caller, int id,
                       const std::vector<PageValue>& args);

  Application& app_;
};

}  // namespace leafcast
