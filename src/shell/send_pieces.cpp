/*
 * Makes, names and removes a send's piece files. SplitFile reads the file through ReadAtMost,
 * capped one byte over the limit, hashes exactly what was read, and writes the pieces under
 * PiecePath names in the data folder. DeleteDataFiles and DeleteFiles remove them again and ignore
 * errors. Read and write failures surface as FileError messages naming the path and the system's
 * error text.
 */
#include "shell/send_pieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "text/app_path.h"
#include "text/file_bytes.h"
#include "text/md5.h"
#include "text/wildcard_match.h"

namespace leafcast {
namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int err) {
  // For example: Cannot open file "path". followed by strerror's text for the error.
  throw FileError(std::string(what) + " \"" + path.string() + "\". " + std::strerror(err));
}

// At most `max_bytes` + 1 bytes of the file, so a file that grew past the
// limit is noticed without reading all of it.
Bytes ReadAtMost(const std::filesystem::path& path, int64_t max_bytes) {
  // O_CLOEXEC keeps the descriptor from passing into child processes started meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open file", path, errno);
  // Closes the descriptor on every exit, including the throws from Fail.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) Fail("Cannot read file", path, errno);
  // A directory can be opened read-only, so it is refused here with EISDIR.
  if (S_ISDIR(st.st_mode)) Fail("Cannot read file", path, EISDIR);
  // With the 20 MiB limit, wanted is 20971521, so a file of exactly 20 MiB is read whole and still
  // passes.
  auto wanted = static_cast<size_t>(max_bytes) + 1;
  Bytes data;
  // The reserve is bounded by both the cap and the reported size; a negative size counts as 0.
  data.reserve(std::min(wanted, static_cast<size_t>(std::max<off_t>(st.st_size, 0))));
  char buffer[64 * 1024];
  while (data.size() < wanted) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, wanted - data.size()));
    if (n < 0) {
      // A read interrupted by a signal is retried.
      if (errno == EINTR) continue;
      Fail("Cannot read file", path, errno);
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

}  // namespace

// With kTxtExt ".txt" this gives "*.txt.*".
Text PieceMask() { return u"*" + kTxtExt + u".*"; }

Text PiecePath(const Text& file_name, size_t index) {
  return DataPath() + file_name + u"." + Utf8ToText(std::to_string(index));
}

int64_t FindFileSize(const Text& file_name) {
  std::error_code ec;
  std::filesystem::path path = AppFilePath(file_name);
  if (!std::filesystem::is_regular_file(path, ec)) return -1;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

Text SendFileNameOf(const Text& path) {
  Text name = PathToText(TextToPath(path).filename());
  Text ext = PathToText(TextToPath(name).extension());
  if (ext.empty()) return name;
  // find takes the first occurrence, so "a.b.b" becomes "a.b".
  size_t at = name.find(ext);
  return name.erase(at, ext.size());
}

SplitResult SplitFile(const Text& file_name, int piece_kb, int64_t max_bytes) {
  std::filesystem::path path = AppFilePath(file_name);
  Bytes bytes = ReadAtMost(path, max_bytes);
  SplitResult result;
  result.size = static_cast<int64_t>(bytes.size());
  if (result.size > max_bytes) {
    result.too_large = true;
    return result;
  }
  result.md5 = Md5OfBytes(bytes);
  // A piece_kb of 0 or below gives 1048576 bytes. A 2.5 MiB file then makes pieces 0, 1 and 2, the
  // last holding 0.5 MiB.
  size_t piece_bytes = static_cast<size_t>(piece_kb > 0 ? piece_kb : kDefaultPieceKB) * 1024;
  // Piece names use the full file name with its extension, not SendFileNameOf.
  Text name = PathToText(path.filename());
  std::error_code ec;
  // If the folder cannot be created, the error is ignored here and the piece write fails instead.
  std::filesystem::create_directories(TextToPath(DataPath()), ec);
  try {
    for (size_t offset = 0, index = 0; offset < bytes.size(); offset += piece_bytes, ++index) {
      Text piece = PiecePath(name, index);
      // The path is recorded before writing, so a partly written piece is deleted too on failure.
      result.pieces.push_back(piece);
      WriteFileBytes(TextToPath(piece), std::string_view(bytes).substr(offset, piece_bytes),
                     WriteMode::kReplace);
    }
  } catch (const FileError&) {
    DeleteFiles(result.pieces);
    throw;
  }
  return result;
}

void DeleteDataFiles(const Text& mask) {
  std::error_code ec;
  std::filesystem::directory_iterator it(TextToPath(DataPath()), ec);
  // A missing or unreadable data folder leaves nothing to delete.
  if (ec) return;
  for (const auto& entry : it) {
    if (entry.is_directory(ec)) continue;
    if (!WildcardMatch(PathToText(entry.path().filename()), mask)) continue;
    std::filesystem::remove(entry.path(), ec);
  }
}

void DeleteFiles(const std::vector<Text>& paths) {
  std::error_code ec;
  for (const Text& path : paths) {
    // A folder of a piece's name was never a piece.
    if (!std::filesystem::is_directory(TextToPath(path), ec))
      std::filesystem::remove(TextToPath(path), ec);
  }
}

}  // namespace leafcast
