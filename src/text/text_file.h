#pragma once

// Reading and writing text files in the encodings the system uses.
//
// File names are texts; "\" counts as "/" and a name that neither starts with
// "/" nor contains ":" lies under AppPath(). Failures that raise throw FileError
// (text/file_bytes.h).

#include <string_view>

#include "text/code_page.h"
#include "text/file_bytes.h"

namespace leafcast {

// The whole file, decoded by its byte-order mark (UTF-16 LE, UTF-16 BE, UTF-8;
// the mark is dropped); without one, valid non-ASCII UTF-8 is UTF-8 and any
// other bytes are GBK. Throws FileError when the file cannot be read.
Text ReadTextFile(TextView file_name);

// `bytes` decoded in `code_page` after skipping that code page's own
// byte-order mark; no other mark is recognised. Throws std::invalid_argument
// for a code page the system does not know.
Text ReadStreamText(std::string_view bytes, int code_page);

// Writes `body` as it is. Mode 0 creates or truncates, 1 deletes and creates,
// 2 appends (creating a missing file). A missing file is written as mode 0
// unless the mode is 1; another mode on an existing file writes nothing.
// Creates the file's folder first. False after any error.
bool SaveTextFile(int mode, TextView file_name, std::string_view body);

// Writes `body` as text: mode 2 appends it in 7-bit ASCII (other characters
// become "?"), any other mode replaces the file with its UTF-8 form; no
// byte-order mark either way. Creates the file's folder first. Throws FileError;
// true after a successful write.
bool SaveTextFileEx(int mode, TextView file_name, TextView body);

// As above with a GBK body.
bool SaveTextFileEx(int mode, TextView file_name, std::string_view ansi_body);

}  // namespace leafcast
