#pragma once

// gzip members (RFC 1952) of byte strings and files.

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// Malformed gzip data (message "Data error"), or output beyond the caller's
// limit (message "Decompressed data too large").
class GzipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Enough for any text a script handles; guards against decompression bombs.
inline constexpr size_t kDefaultGzipOutputLimit = size_t{512} << 20;

// One gzip member: the header 1F 8B 08 00 00 00 00 00 00 00, a raw deflate
// stream at the default level, then CRC-32 and length, little-endian.
// Throws GzipError if zlib fails.
Bytes GzipCompress(std::string_view data);

// The content of gzip data. The header may carry the optional fields; the
// trailer's CRC-32 and length must match. Members that follow one another are
// joined; bytes after the last member that do not start another are ignored.
// Throws GzipError.
Bytes GzipDecompress(std::string_view data, size_t output_limit = kDefaultGzipOutputLimit);

// A file's content as text: unpacked when it is gzip data, else as it is;
// decoded by the text-file rule of ReadTextFile. "" for a missing file and for
// anything that is not a regular file (a folder, a device, a FIFO). File
// names as in text_file.h. Throws FileError when an existing file cannot be read.
Text GzReadFile(TextView file_name);

// Writes `body` gzip-compressed, replacing the file and creating its folder.
// If compression fails the plain bytes are written and the result is false;
// false too when the write fails.
bool GzSaveFile(TextView file_name, std::string_view body);

}  // namespace leafcast
