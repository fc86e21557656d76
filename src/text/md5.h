#pragma once

#include <filesystem>
#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// MD5 of bytes as 32 lower-case hexadecimal digits.
Text Md5OfBytes(std::string_view bytes);

// MD5 of a text taken in US-ASCII, so every character beyond ASCII hashes as
// "?" (protected script keys depend on this).
Text Md5Hex(TextView s);

// MD5 of a regular file's content; "" when the file is missing, is not a
// regular file (a device, a FIFO) or a read fails. An existing file that
// cannot be opened throws std::system_error; a read the thread was told to
// stop throws FileError.
Text Md5FileHex(const std::filesystem::path& file_name);

}  // namespace leafcast
