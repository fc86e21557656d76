/*
 * Implements the script library's file routines on top of POSIX calls and std::filesystem. Every
 * name that touches the disk goes through AppFilePath first. GetFileSize and FileUnixTime pick
 * their entry through FindFirst, so the last part of their path may be a mask. GetFileDir,
 * GetFileExt and GetFileName never touch the disk: each works on a copy that Slashed turns to
 * forward slashes, split at LastDelimiter. ReadFileValue and the two save routines leave the bytes
 * to the text-file helpers and only choose code pages and modes.
 */
#include "library/file_functions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>

#include "library/function_error.h"
#include "text/app_path.h"
#include "text/file_bytes.h"
#include "text/list_folder.h"
#include "text/text_file.h"
#include "text/variant_convert.h"
#include "text/wildcard_match.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;

bool HasWildcard(TextView s) { return s.find_first_of(u"*?") != TextView::npos; }

Text Slashed(TextView path) {
  Text out(path);
  for (char16_t& c : out) {
    if (c == u'\\') c = u'/';
  }
  return out;
}

// The first entry matching a path whose last part may be a mask, hidden
// entries and folders included.
std::optional<fs::path> FindFirst(TextView file_path) {
  if (file_path.empty()) return std::nullopt;
  const fs::path path = AppFilePath(file_path);
  const Text mask = PathToText(path.filename());
  std::error_code ec;
  if (!HasWildcard(mask)) {
    // symlink_status is used so that a dangling link still counts as found; an error other than
    // not_found also returns the path.
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return std::nullopt;
    return path;
  }
  // Entries come in the order the system lists them, so with several matches the one returned is
  // whichever is listed first; a read error ends the search as no match.
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (WildcardMatch(PathToText(it->path().filename()), mask)) return it->path();
  }
  return std::nullopt;
}

// ":" counts as a delimiter, so "C:x" splits into "C:" and "x" like a folder and a name.
size_t LastDelimiter(TextView path) { return path.find_last_of(u"/:"); }

}  // namespace

Text GetDirs(TextView source_path) { return ListFolder(source_path, true, u"*"); }

Text GetFiles(TextView source_path, TextView mask) { return ListFolder(source_path, false, mask); }

int32_t GetFileSize(TextView file_path) {
  const std::optional<fs::path> found = FindFirst(file_path);
  if (!found) return -1;
  struct stat st {};
  if (stat(found->c_str(), &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return 0;
  // stat follows links, so a matched link reports its target's size. A size of 5,000,000,000 keeps
  // its low 32 bits, 705,032,704, and one of 3,000,000,000 becomes -1,294,967,296.
  return static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
}

bool FileExists(TextView file_path) {
  if (file_path.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(AppFilePath(file_path), ec);
  // status follows links, so a link to a file counts and a dangling link does not; any error reads
  // as absent.
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool DeleteFile(TextView file_path) {
  if (file_path.empty()) return false;
  // unlink removes files and links but fails on a folder, which gives false.
  return unlink(AppFilePath(file_path).c_str()) == 0;
}

bool RenameFile(TextView old_file, TextView new_file) {
  if (old_file.empty() || new_file.empty()) return false;
  const fs::path from = AppFilePath(old_file);
  const fs::path to = AppFilePath(new_file);
  // With RENAME_NOREPLACE the kernel fails with EEXIST rather than replace, and that case ends at
  // the final false.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  std::error_code ec;
  // errno is tested right after renameat2, before another call can change it; symlink_status makes
  // even a dangling link at the target block the plain rename.
  if (errno == EINVAL && !fs::exists(fs::symlink_status(to, ec))) {
    // The file system cannot refuse to replace; we checked just before.
    return rename(from.c_str(), to.c_str()) == 0;
  }
  // A folder on another file system is not copied, so it ends at the final false.
  if (errno == EXDEV && fs::is_regular_file(from, ec)) {
    // Another file system: a file is copied and then removed.
    if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec) return false;
    // If the source cannot be removed, the copy is deleted again so that the file is not left in
    // two places.
    if (!fs::remove(from, ec)) {
      fs::remove(to, ec);
      return false;
    }
    return true;
  }
  return false;
}

int32_t FileUnixTime(TextView file_path, int32_t time_type, int32_t timezone_hours) {
  const std::optional<fs::path> found = FindFirst(file_path);
  if (!found) return 0;
  struct statx sx {};
  if (statx(AT_FDCWD, found->c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return 0;
  int64_t utc = 0;
  switch (time_type) {
    case 0:
      // STATX_BTIME is requested, but only stx_mask tells whether the file system filled it in.
      utc = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
      break;
    case 1:
      utc = sx.stx_mtime.tv_sec;
      break;
    case 2:
      utc = sx.stx_atime.tv_sec;
      break;
    default:
      throw FunctionError("Invalid argument to date encode");
  }
  // Today's offset from UTC, whatever the offset was at that date.
  const time_t now = time(nullptr);
  tm now_local{};
  localtime_r(&now, &now_local);
  const int64_t local = utc + now_local.tm_gmtoff;
  // DOS date-times hold the years 1980 to 2107 in steps of two seconds.
  constexpr int64_t kDosFirst = 315532800;  // 1980-01-01 00:00:00
  constexpr int64_t kDosEnd = 4354819200;   // 2108-01-01 00:00:00
  if (local < kDosFirst || local >= kDosEnd) throw FunctionError("Invalid argument to date encode");
  // Example: local 1,700,000,001 is cut to 1,700,000,000, and timezone_hours -8 subtracts 28,800,
  // giving 1,699,971,200.
  const int64_t seconds = local - local % 2 + int64_t{timezone_hours} * 3600;
  return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}

Text GetFileDir(TextView file_path) {
  const Text path = Slashed(file_path);
  const size_t at = LastDelimiter(path);
  // "C:\a\b.txt" becomes "C:/a/b.txt" and gives "C:/a/"; a name with neither "/" nor ":" gives "".
  return at == Text::npos ? Text() : path.substr(0, at + 1);
}

Text GetFileExt(TextView file_path) {
  const Text path = Slashed(file_path);
  const size_t dot = path.rfind(u'.');
  const size_t delimiter = LastDelimiter(path);
  // A dot before the last delimiter belongs to a folder: "a.d/file" gives "", while "x/y.tar.gz"
  // gives ".gz".
  if (dot == Text::npos || (delimiter != Text::npos && dot < delimiter)) return {};
  return path.substr(dot);
}

Text GetFileName(TextView file_path) {
  const Text path = Slashed(file_path);
  const size_t at = LastDelimiter(path);
  // "C:/a/b.txt" gives "b.txt"; a path that ends in "/" gives "".
  return at == Text::npos ? path : path.substr(at + 1);
}

ByteString ReadFileValue(TextView file_path) {
  try {
    if (!FileExists(file_path)) return {};
    const Bytes bytes = ReadFileBytes(AppFilePath(file_path));
    const Text text = DecodeTextFileBytes(bytes);
    Bytes gbk = TextToAnsi(text);
    // A GBK file stays GBK, a damaged byte becoming "?". A UTF-8 or UTF-16
    // file may hold what GBK lacks (emoji, rarer scripts); rather than turn
    // that into "?", such a text comes back as UTF-8 bytes.
    if (TextFileCodePage(bytes) == kCodePageGbk || AnsiToText(gbk) == text) {
      return ByteString{std::move(gbk), kCodePageGbk};
    }
    return ByteString{TextToUtf8(text), kCodePageUtf8};
  } catch (const std::exception&) {
    return {};
  }
}

bool SaveFileValue(TextView file_path, const Variant& body, bool append) {
  // Mode 2 appends and 0 replaces; the body's bytes go in as they are.
  return SaveTextFile(append ? 2 : 0, file_path, AsBytes(body).bytes);
}

bool SaveFile2Value(TextView file_path, const Variant& body, bool append) {
  // Same modes, but here the body is handed over as text.
  return SaveTextFileEx(append ? 2 : 0, file_path, TextView(AsText(body)));
}

}  // namespace leafcast
