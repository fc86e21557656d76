#pragma once

// Whole-file reads and writes of bytes, with one error type for every failure.

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// A file could not be opened, read or written. The message names the file and
// the system's reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole content of a file. Throws FileError.
Bytes ReadFileBytes(const std::filesystem::path& path);

enum class WriteMode {
  kReplace,  // create or truncate
  kAppend,   // create if missing, write at the end
};

// Writes `bytes` as they are. An append is one O_APPEND write sequence, so
// concurrent appenders never overwrite each other. Throws FileError.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes, WriteMode mode);

}  // namespace leafcast
