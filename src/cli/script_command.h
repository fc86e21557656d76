#pragma once

// `leafcast script FILE [NAME VALUE]...`: runs a script file with the pairs as
// string variables and a minimal host in which `lg`, `echo` and `print` write
// one line each to standard output. Returns the exit code: 0 after a normal
// end (or a stop), 1 after a compile or run-time error, printed as one line.

namespace leafcast::cli {

int RunScriptCommand(int argc, char** argv);

}  // namespace leafcast::cli
