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

// The script's text for these paths ("\" in them is taken as "/"). `exe` is
// the program's executable; `app` the program folder.
std::string UpdateBatchText(TextView exe, TextView upfile, TextView temppath, TextView app);

// Writes AppPath()/data/__del.bat for the running executable and starts it.
// Throws FileError when the file cannot be written; a failure to start it is
// not reported. Returns the file's path.
std::filesystem::path WriteUpdateBatch(TextView upfile, TextView temppath);

// The running program's executable.
std::filesystem::path ExecutablePath();

}  // namespace leafcast
