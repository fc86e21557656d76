#pragma once

// Whole files as bytes, for tests that check what landed on disk.

#include <filesystem>
#include <string>
#include <string_view>

namespace leafcast::testing {

// The bytes of `file`; empty when it is missing or cannot be read.
std::string ReadBytes(const std::filesystem::path& file);

// Replaces `file` with `bytes`; its folder must exist.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace leafcast::testing
