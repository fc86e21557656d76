#pragma once

// Scans and counts of bytes that read eight bytes at a time, for the steps
// that look at every byte of a large page.

#include <cstddef>
#include <string_view>

namespace leafcast {

// How many bytes of s are c.
size_t CountByte(std::string_view s, char c);

// The first position at or after from that holds a or b, or npos.
size_t FindEitherByte(std::string_view s, size_t from, char a, char b);

// The UTF-16 length of UTF-8: every byte that is no continuation byte, and
// once more for each four-byte lead (exact for well-formed UTF-8).
size_t Utf16LengthOfUtf8(std::string_view bytes);

}  // namespace leafcast
