/*
 * Start-up helpers: parsing and reading the module lock, creating the include path file, turning a
 * version text into a number, and building service page addresses.
 */
#include "shell/startup_files.h"

#include <limits>
#include <stdexcept>

#include "text/file_bytes.h"
#include "text/split.h"

namespace leafcast {

ModLock ParseModLock(const Text& text) {
  ModLock lock;
  TArrStr fields = SplitToStrings(text, u"||");
  if (!fields.empty()) lock.name = fields[0];
  // "a||b||c" gives name "a" and an empty caption.
  if (fields.size() == 2) lock.caption = fields[1];
  return lock;
}

ModLock ReadModLock(const std::filesystem::path& file) {
  std::error_code ec;
  // An error while checking for the file counts as absent.
  if (!std::filesystem::exists(file, ec)) return {};
  auto size = std::filesystem::file_size(file, ec);
  // When the size cannot be read, the limit is not applied and the file is read anyway.
  if (!ec && size > kModLockMaxBytes) {
    throw FileError(file.string() + ": " + std::to_string(size) +
                    " bytes is too large for a module lock (at most " +
                    std::to_string(kModLockMaxBytes) + ")");
  }
  return ParseModLock(DecodeTextFileBytes(ReadFileBytes(file)));
}

void EnsureIncludePathFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return;
  // An existing file is left as it is, whatever it holds.
  WriteFileBytes(file, "app/", WriteMode::kReplace);
}

int32_t VersionNumber(TextView version) {
  int64_t number = 0;
  bool digits = false;
  for (char16_t c : version) {
    // Dots are skipped wherever they stand, so "1..2" gives 12, and "." alone throws for having no
    // digits.
    if (c == u'.') continue;
    if (c < u'0' || c > u'9') {
      throw std::invalid_argument("'" + TextToUtf8(version) + "' is not a valid version");
    }
    digits = true;
    number = number * 10 + (c - u'0');
    // The 64-bit sum is checked after each digit, so "2147483648" is refused before it could wrap.
    if (number > std::numeric_limits<int32_t>::max()) {
      throw std::invalid_argument("'" + TextToUtf8(version) + "' is too large a version");
    }
  }
  if (!digits) throw std::invalid_argument("'" + TextToUtf8(version) + "' is not a valid version");
  return static_cast<int32_t>(number);
}

Text ServicePageUrl(TextView host, TextView action, TextView version, TextView module) {
  Text url = u"http://";
  url += host;
  url += u"/quillbay/?ac=";
  url += action;
  url += u"&_v=";
  url += version;
  url += u"&mod=";
  url += module;
  return url;
}

}  // namespace leafcast
