#pragma once

// The function names a library file exports, in the order of its export
// table: ELF shared objects (the defined functions of the dynamic symbol
// table) and Windows PE .dll files (the name table of the export directory).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace leafcast {

// The exported names of the file, by its leading bytes; empty for a missing
// file, another format or a file without exports. Never throws for damaged
// or hostile content.
std::vector<std::string> LibraryExports(const std::filesystem::path& file);

// The names of a PE image's export name table. Every offset is checked
// against the bytes: a truncated or hostile image yields the names that lie
// wholly inside it, possibly none.
std::vector<std::string> PeExportNames(std::string_view image);

// The defined functions of an ELF file's dynamic symbol table; empty when
// libelf cannot read the file.
std::vector<std::string> ElfExportNames(const std::filesystem::path& file);

}  // namespace leafcast
