#include "text/text_file.h"

#include <filesystem>
#include <system_error>

#include "text/app_path.h"
#include "text/file_name.h"

namespace leafcast {
namespace {

Text DecodeUtf16(std::string_view bytes, bool big_endian) {
  Text out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(big_endian ? (b0 << 8) | b1 : (b1 << 8) | b0));
  }
  return out;
}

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
  if (code_page == kCodePageUtf16Le || code_page == kCodePageUtf16Be) {
    return DecodeUtf16(bytes, code_page == kCodePageUtf16Be);
  }
  return Decode(bytes, code_page);
}

bool SaveTextFile(int mode, TextView file_name, std::string_view body) {
  try {
    std::filesystem::path path = PrepareWrite(file_name);
    std::error_code ec;
    bool exists = std::filesystem::exists(path, ec);
    if (!exists && mode != 1) mode = 0;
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
  if (mode == 2) {
    WriteFileBytes(path, Encode(body, kCodePageAscii), WriteMode::kAppend);
  } else {
    WriteFileBytes(path, TextToUtf8(body), WriteMode::kReplace);
  }
  return true;
}

bool SaveTextFileEx(int mode, TextView file_name, std::string_view ansi_body) {
  return SaveTextFileEx(mode, file_name, TextView(AnsiToText(ansi_body)));
}

}  // namespace leafcast
