/*
 * Resolves names through AppFilePath and moves bytes with the file_bytes routines, adding decoding
 * on read and a choice of write mode on save. SaveTextFile turns every exception into false, while
 * SaveTextFileEx lets FileError through. Both prepare the folder first through PrepareWrite.
 */
#include "text/text_file.h"

#include <filesystem>
#include <system_error>

#include "text/app_path.h"
#include "text/file_name.h"

namespace leafcast {
namespace {

// A code page without a mark gives an empty view, so ReadStreamText skips nothing for it.
std::string_view ByteOrderMark(int code_page) {
  switch (code_page) {
    case kCodePageUtf8:
      return "\xEF\xBB\xBF";
    case kCodePageUtf16Le:
      return "\xFF\xFE";
    case kCodePageUtf16Be:
      return "\xFE\xFF";
    default:
      return {};
  }
}

std::filesystem::path PrepareWrite(TextView file_name) {
  std::filesystem::path path = AppFilePath(file_name);
  ForceFolder(PathToText(path), true);
  return path;
}

}  // namespace

Text ReadTextFile(TextView file_name) {
  return DecodeTextFileBytes(ReadFileBytes(AppFilePath(file_name)));
}

Text ReadStreamText(std::string_view bytes, int code_page) {
  std::string_view mark = ByteOrderMark(code_page);
  if (!mark.empty() && bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
  return Decode(bytes, code_page);
}

bool SaveTextFile(int mode, TextView file_name, std::string_view body) {
  try {
    std::filesystem::path path = PrepareWrite(file_name);
    std::error_code ec;
    // An append to a missing file creates it by appending: replacing instead
    // would truncate lines another thread appended since the check.
    bool exists = std::filesystem::exists(path, ec);
    // A failed existence check also counts as missing. Modes 1 and 2 keep their meaning on a
    // missing file; mode 1's remove then finds nothing, which is not an error.
    if (!exists && mode != 1 && mode != 2) mode = 0;
    switch (mode) {
      case 0:
        WriteFileBytes(path, body, WriteMode::kReplace);
        return true;
      case 1:
        // Deleting first gives a new file rather than rewriting a shared one.
        std::filesystem::remove(path, ec);
        if (ec) return false;
        WriteFileBytes(path, body, WriteMode::kReplace);
        return true;
      case 2:
        WriteFileBytes(path, body, WriteMode::kAppend);
        return true;
      default:
        return false;
    }
  } catch (const std::exception&) {
    return false;
  }
}

bool SaveTextFileEx(int mode, TextView file_name, TextView body) {
  std::filesystem::path path = PrepareWrite(file_name);
  // Only mode 2 appends; every other value, unknown ones included, replaces the file.
  if (mode == 2) {
    WriteFileBytes(path, Encode(body, kCodePageAscii), WriteMode::kAppend);
  } else {
    WriteFileBytes(path, TextToUtf8(body), WriteMode::kReplace);
  }
  return true;
}

bool SaveTextFileEx(int mode, TextView file_name, std::string_view ansi_body) {
  // The GBK bytes become Text first; that temporary lives until the call returns.
  return SaveTextFileEx(mode, file_name, TextView(AnsiToText(ansi_body)));
}

}  // namespace leafcast
