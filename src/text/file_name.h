#pragma once

// Making texts usable as file names, and creating folders.

#include "text/code_page.h"

namespace leafcast {

// Deletes the characters that a file name cannot hold: U+3000, CR, LF and
// \ / : * ? " | < >.
Text ReplaceFileNameChars(TextView file_name);

// Creates a folder with all missing parents. "\" counts as "/" and runs of
// separators collapse to one; with `is_file_path` the last segment is a file
// name and only its folder is made. A relative path lies under AppPath().
// Failures are not reported: the write that follows notices them.
void ForceFolder(TextView path, bool is_file_path);

}  // namespace leafcast
