#pragma once

#include <vector>

#include "text/code_page.h"

namespace leafcast {

// The running processes as task lines "pid||name||working set KiB||path",
// in process-id order. name is the executable's file name (the kernel's
// process name when the executable cannot be read), path its full path (the
// name again when unreadable), memory 0 when unreadable. With a non-empty
// filter only the processes whose name contains it (include) or does not
// (!include) are listed; ASCII letters compare without regard to case.
std::vector<Text> TaskList(TextView filter, bool include);

// gettaskexists: whether some task line contains the text, ASCII letters
// compared without regard to case; "" gives false.
bool TaskExists(TextView task_string);

// Splits a command line into arguments: blanks separate, double quotes group,
// a backslash escapes a following double quote. No shell takes part.
std::vector<Bytes> SplitCommandLine(TextView command_line);

// Starts the command line's program (a name without a folder is looked up in
// the program folder, then in PATH) and waits for its end. Hidden: its standard streams go to
// /dev/null, so it cannot use the terminal; shown: it shares ours. Returns
// false when the program could not be started.
bool RunAndWait(TextView command_line, bool hidden);

// The desktop's "open" action (xdg-open) on a file, folder or URL; returns at
// once. False when xdg-open could not be started.
bool ShellOpen(TextView target);

}  // namespace leafcast
