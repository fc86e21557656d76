#pragma once

// Ctrl+C and SIGTERM for the long-running commands: the first asks the
// command to stop its scripts and end in order, a second ends the process.

namespace leafcast::cli {

void InstallInterruptHandler();
bool Interrupted();

}  // namespace leafcast::cli
