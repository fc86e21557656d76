#pragma once

// `leafcast encrypt DIR TARGET`: protects every .dst file under DIR into the
// same places under TARGET. Relative folders are taken from the current
// folder. Returns the exit code: 0, or 1 for a bad command line or a DIR
// that is not a folder.

namespace leafcast::cli {

int RunEncryptCommand(int argc, char** argv);

}  // namespace leafcast::cli
