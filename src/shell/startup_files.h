#pragma once

// The fixed files beside the program that start-up reads or creates, and the
// addresses of the two service pages.

#include <cstdint>
#include <filesystem>

#include "text/code_page.h"

namespace leafcast {

// data/mod.lock split at "||": the first field is the module name, the second
// the caption only when there are exactly two fields. Nothing is trimmed.
struct ModLock {
  Text name;
  Text caption;
};
ModLock ParseModLock(const Text& text);

// Files above this size are not module locks; start-up refuses them.
inline constexpr std::uintmax_t kModLockMaxBytes = 64 * 1024;

// Reads `file` (absent: empty fields). Throws FileError when it cannot be
// read or is larger than kModLockMaxBytes.
ModLock ReadModLock(const std::filesystem::path& file);

// Writes "app/" (four bytes, no line end) to `file` unless it exists.
void EnsureIncludePathFile(const std::filesystem::path& file);

// The version text with every "." removed, read as a decimal number
// ("1.0.0.0" gives 1000). Throws std::invalid_argument for a text that is not
// digits and dots or whose number does not fit.
int32_t VersionNumber(TextView version);

// "http://" + host + "/quillbay/?ac=" + action + "&_v=" + version + "&mod="
// + module, the values put in as they are.
Text ServicePageUrl(TextView host, TextView action, TextView version, TextView module);

}  // namespace leafcast
