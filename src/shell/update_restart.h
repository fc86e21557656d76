#pragma once

// Self-update: data/__del.bat, a POSIX sh script (the name stays for the
// scripts that know it) that waits until the program has ended, removes the
// update file, copies the new tree over the program folder, removes the
// temporary folder and starts the program again. It is started detached at
// idle priority; the program does not wait for it.
//
// The paths come from downloaded data, so every one is written as a single-
// quoted shell word: no name, however strange, can run a command.

#include <filesystem>

#include "text/code_page.h"

namespace leafcast {

// `value` as one sh word: inside single quotes, each ' written as '\''.
std::string ShellQuote(std::string_view value);

// The script's text for these paths ("\" in them is taken as "/"; relative
// ones lie under the program folder). It waits for process `pid` to end;
// `exe` is the program's executable, `app` the program folder. Throws
// std::invalid_argument for a temporary folder that would take the program
// with it (empty, the root, the program folder or one holding it).
std::string UpdateBatchText(int pid, TextView exe, TextView upfile, TextView temppath,
                            TextView app);

// Writes AppPath()/data/__del.bat for the running executable and starts it.
// Throws FileError when the file cannot be written; a failure to start it is
// not reported. Returns the file's path.
std::filesystem::path WriteUpdateBatch(TextView upfile, TextView temppath);

// The running program's executable.
std::filesystem::path ExecutablePath();

}  // namespace leafcast
