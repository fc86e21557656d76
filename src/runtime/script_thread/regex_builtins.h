#pragma once

// Regular expressions for scripts: the one-shot functions regmatch,
// regmatchs, regreplace and regreplaces, CreateReg, and regpick/regcallback
// and splitpick/splitcallback, which call a script procedure once per match
// or per piece.
//
// Error rule: a pattern that does not compile stops the thread and logs
// "check it regex:" with the pattern and the reason (splitpick only logs); a
// callback that does not exist logs "cant find callback：" and stops the
// thread.

#include "runtime/script_thread/builtin_table.h"
#include "text/code_page.h"

namespace leafcast {

const BuiltinTable& RegexBuiltins();

// The log line of a regex error message: "check it regex:" + pattern + ";" +
// the message without "TPerlRegEx.Compile() - ".
Text RegexErrorLine(const Text& pattern, const Text& message);

}  // namespace leafcast
