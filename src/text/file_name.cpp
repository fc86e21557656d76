/*
 * Strips characters that a file name cannot hold, and creates the folders a path needs. Separators
 * are normalized first, then the folder is handed to std::filesystem and its errors are dropped.
 */
#include "text/file_name.h"

#include <filesystem>
#include <system_error>

#include "text/app_path.h"

namespace leafcast {

Text ReplaceFileNameChars(TextView file_name) {
  constexpr TextView kForbidden = u"\u3000\r\n\\/:*?\"|<>";
  Text out;
  out.reserve(file_name.size());
  for (char16_t c : file_name) {
    if (kForbidden.find(c) == TextView::npos) out.push_back(c);
  }
  return out;
}

void ForceFolder(TextView path, bool is_file_path) {
  Text folder;
  folder.reserve(path.size());
  for (char16_t c : path) {
    if (c == u'\\') c = u'/';
    if (c == u'/' && !folder.empty() && folder.back() == u'/') continue;
    folder.push_back(c);
  }
  if (is_file_path) {
    size_t last = folder.rfind(u'/');
    // "logs\\day//x.txt" becomes "logs/day/x.txt" and is cut to "logs/day/". A path with no
    // separator leaves nothing, so no folder is made.
    folder.resize(last == Text::npos ? 0 : last + 1);
  }
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(AppFilePath(folder), ec);
}

}  // namespace leafcast
