#pragma once

// Zip archives over libzip: packing files, listing entries and unpacking
// into a folder with passwords, progress and cancellation.
//
// Unpacking is safe against hostile archives: an entry whose name leaves the
// target folder ("../x", "/etc/x", "C:\x") refuses the whole archive before
// anything is written, and so does a zip bomb (more than kMaxUnpackedBytes in
// all, or unpacked data over kMaxCompressionRatio times its packed size);
// entries are written to a temporary file first, so a failed entry leaves no
// half-written file behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "text/code_page.h"

namespace leafcast {

class ZipError : public std::runtime_error {
 public:
  explicit ZipError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr uint64_t kMaxUnpackedBytes = uint64_t{4} << 30;
inline constexpr uint64_t kMaxCompressionRatio = 1000;

struct ZipUnpackOptions {
  // File-name mask ("*" and "?") that an entry's name or its last segment
  // must match; "*.*" and "" take every entry.
  Text mask = u"*.*";
  // Tried first for encrypted entries (empty: none).
  Bytes password;
  // Asked when an encrypted entry cannot be opened with the password known so
  // far, with the archive's comment; the bytes returned are tried once. No
  // handler, or nullopt: the entry cannot be read.
  std::function<std::optional<Bytes>(const Text& comment)> get_password;
  // Called with 0..100 as the unpacked bytes grow; returning true aborts.
  std::function<bool(int percent)> progress;
};

// Unpacks the entries of `archive` that match the mask into `folder`
// (created with its parents), restoring their folders and times; existing
// files are replaced. Throws ZipError with the reason on any failure (entries
// unpacked before it stay).
void ZipUnpack(const std::filesystem::path& archive, const std::filesystem::path& folder,
               const ZipUnpackOptions& options);

// The entry names in archive order ("\" as in the archive; names without the
// UTF-8 flag that are not valid UTF-8 are read as GBK). Throws ZipError.
std::vector<Text> ZipEntryNames(const std::filesystem::path& archive);

// The archive's comment ("" when none). Throws ZipError.
Text ZipComment(const std::filesystem::path& archive);

// Adds `files` to `archive` (made when missing) under their bare file names,
// replacing entries of the same name; with a non-empty password the added
// entries are encrypted the traditional PKWARE way, which every unzip reads.
// Throws ZipError (a file that cannot be read, an archive that cannot be
// opened or written).
void ZipPack(const std::filesystem::path& archive, const std::vector<std::filesystem::path>& files,
             const Bytes& password);

}  // namespace leafcast
