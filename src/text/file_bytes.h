#pragma once

// Whole-file reads and writes of bytes, with one error type for every failure.

#include <filesystem>
#include <functional>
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

// Reads a regular file piece by piece into `sink`. Anything else (a folder,
// a device such as /dev/zero, a FIFO) is refused without waiting on it, and a
// long read ends once the calling thread is told to stop. Throws FileError.
void ReadFileChunks(const std::filesystem::path& path,
                    const std::function<void(std::string_view)>& sink);

// The whole content of a regular file, as ReadFileChunks. Throws FileError.
Bytes ReadFileBytes(const std::filesystem::path& path);

enum class WriteMode {
  kReplace,  // create or truncate
  kAppend,   // create if missing, write at the end
};

// Writes `bytes` as they are. An append is one O_APPEND write sequence, so
// concurrent appenders never overwrite each other. Throws FileError.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes, WriteMode mode);

}  // namespace leafcast
