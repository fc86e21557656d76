/*
 * Picks the export reader by the file's leading bytes: the ELF magic reads by path, "MZ" parses
 * the bytes read here; an unreadable file or other format gives no names.
 */
#include "text/library_exports.h"

#include "text/file_bytes.h"

namespace leafcast {

std::vector<std::string> LibraryExports(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  Bytes bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const FileError&) {
    return {};
  }
  if (bytes.starts_with("\x7f"
                        "ELF"))
    return ElfExportNames(file);
  if (bytes.starts_with("MZ")) return PeExportNames(bytes);
  return {};
}

}  // namespace leafcast
