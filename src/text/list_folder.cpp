/*
 * Lists the entries of a folder that pass the wildcard mask and the folder filter, joining their
 * names with "||" in iteration order.
 */
#include "text/list_folder.h"

#include <filesystem>
#include <system_error>

#include "text/app_path.h"
#include "text/wildcard_match.h"

namespace leafcast {

Text ListFolder(TextView dir, bool dirs_only, TextView mask) {
  // Scripts written for the Windows listing use "*.*" for every entry.
  if (mask == u"*.*") mask = u"*";
  std::error_code ec;
  std::filesystem::directory_iterator it(AppFilePath(dir), ec);
  if (ec) return {};
  Text result;
  bool first = true;
  // An error while advancing ends the listing with the names gathered so far.
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    Text name = PathToText(it->path().filename());
    if (name.empty() || name.front() == u'.') continue;
    if (!WildcardMatch(name, mask)) continue;
    std::error_code type_ec;
    // When the type cannot be read, this overload gives false, so the entry counts as a
    // non-folder.
    if (it->is_directory(type_ec) != dirs_only) continue;
    if (!first) result += u"||";
    result += name;
    first = false;
  }
  return result;
}

}  // namespace leafcast
