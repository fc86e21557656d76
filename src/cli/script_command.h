#pragma once

// `leafcast script FILE [NAME VALUE]...`: runs a script file as a script
// thread under the script manager, with the pairs as string variables and
// the general function library. Its log lines go to standard output and to
// debug.log in the program folder; alert prints and answers its default
// button; input asks on a terminal, else answers its default. Returns the
// exit code: 0 after a normal end (or a stop), 1 after a compile or run-time
// error (printed as one line) or a missing unit.

namespace leafcast::cli {

int RunScriptCommand(int argc, char** argv);

}  // namespace leafcast::cli
