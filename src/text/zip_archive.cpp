/*
 * Packs, lists and unpacks zip archives through libzip. Unpacking runs in two passes. First,
 * PlanUnpack reads every entry's name and stats, refuses the archive on an escaping name or
 * oversize totals, and keeps the entries the mask takes. Then Unpacker creates folders and writes
 * each file through a hidden .part file that is renamed into place, reporting percentages as it
 * goes. Archive handles are owned by unique_ptr deleters, which discard the archive rather than
 * save it.
 */
#include "text/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <memory>

#include "text/app_path.h"
#include "text/string_utils.h"
#include "text/wildcard_match.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;

// Unpacking less than this never counts as a bomb, whatever its ratio.
constexpr uint64_t kRatioGraceBytes = uint64_t{1} << 20;
constexpr size_t kCopyBuffer = size_t{1} << 18;

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// zip_open reports failure as a bare code, so the code is wrapped in a temporary zip_error_t only
// to get its message.
std::string OpenErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

ZipPtr OpenForReading(const fs::path& archive) {
  std::error_code ec;
  if (!fs::is_regular_file(archive, ec)) throw ZipError("no archive file " + Quoted(archive));
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (!za) throw ZipError("cannot open " + Quoted(archive) + ": " + OpenErrorText(code));
  return ZipPtr(za);
}

// Names are UTF-8 when flagged so or when they are valid UTF-8; otherwise
// they are in the code page Windows tools write (GBK here).
Text DecodeName(std::string_view raw) {
  return IsValidUtf8(raw) ? Utf8ToText(raw) : AnsiToText(raw);
}

Text EntryName(zip_t* za, zip_uint64_t index) {
  // With the raw flag, libzip returns the stored bytes unconverted, which leaves the choice of
  // decoding to DecodeName.
  const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
  if (!raw) throw ZipError(zip_strerror(za));
  return DecodeName(raw);
}

// The entry's place under the target folder; nullopt when the name would
// leave it (absolute, a drive, a ".." segment).
std::optional<fs::path> SafeRelativePath(Text name) {
  // Backslashes count as separators too, so "a\..\b" is judged the same as "a/../b".
  std::replace(name.begin(), name.end(), u'\\', u'/');
  if (name.empty() || name.front() == u'/') return std::nullopt;
  fs::path result;
  size_t start = 0;
  bool first = true;
  // The loop runs once past the last '/' to read the final segment, after which start becomes size
  // plus one and ends the loop. For "x/./y/", the segments are x, ., y and an empty one, giving
  // x/y.
  while (start <= name.size()) {
    size_t end = std::min(name.find(u'/', start), name.size());
    Text segment = name.substr(start, end - start);
    start = end + 1;
    // Only the first segment is checked for a colon, which catches drive names such as "C:" and
    // "C:x".
    if (first && segment.find(u':') != Text::npos) return std::nullopt;
    first = false;
    if (segment == u"..") return std::nullopt;
    if (segment.empty() || segment == u".") continue;
    result /= TextToPath(segment);
  }
  return result;
}

bool MatchesMask(const Text& name, const Text& mask) {
  // Upper-casing both sides makes the match case-insensitive. Trying the last segment too lets
  // "A.TXT" match "docs/a.txt".
  if (mask.empty() || mask == u"*.*" || mask == u"*") return true;
  Text upper_mask = UpperSameLength(mask);
  Text upper_name = UpperSameLength(name);
  std::replace(upper_name.begin(), upper_name.end(), u'\\', u'/');
  size_t slash = upper_name.rfind(u'/');
  Text last = slash == Text::npos ? upper_name : upper_name.substr(slash + 1);
  return WildcardMatch(upper_name, upper_mask) || WildcardMatch(last, upper_mask);
}

struct PlannedEntry {
  zip_uint64_t index;
  fs::path relative;
  bool is_folder;
  bool encrypted;
  uint64_t size;
  time_t mtime;
};

std::vector<PlannedEntry> PlanUnpack(zip_t* za, const Text& mask) {
  std::vector<PlannedEntry> plan;
  uint64_t total = 0;
  uint64_t packed = 0;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    Text name = EntryName(za, index);
    auto relative = SafeRelativePath(name);
    if (!relative) throw ZipError("refused entry outside the target folder: " + TextToUtf8(name));
    // The name is not empty here, because SafeRelativePath refuses empty names. A folder entry
    // passes only when the mask takes "*". With "*.txt", folder entries are skipped, yet Run still
    // makes the folders that hold matched files.
    const bool is_folder = name.back() == u'/' || name.back() == u'\\';
    if (is_folder ? !MatchesMask(u"*", mask) : !MatchesMask(name, mask)) continue;
    // Names such as "./" reduce to an empty path and are skipped.
    if (relative->empty()) continue;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) < 0) throw ZipError(zip_strerror(za));
    const uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    const uint64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    // Only kept entries count toward the limits. The 4 GiB check runs as the total grows, before
    // later entries are read.
    total += size;
    packed += comp;
    if (total > kMaxUnpackedBytes) throw ZipError("refused zip bomb: more than 4 GiB unpacked");
    plan.push_back({index, *relative, is_folder,
                    (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE,
                    size, (st.valid & ZIP_STAT_MTIME) ? st.mtime : time_t{0}});
  }
  // For example, 2,097,152 unpacked bytes divide to 2,097, so a packed total of 2,000 bytes throws
  // and one of 3,000 does not.
  if (total > kRatioGraceBytes && total / kMaxCompressionRatio > packed) {
    throw ZipError("refused zip bomb: unpacked size over 1000 times the packed size");
  }
  return plan;
}

bool IsPasswordError(zip_t* za) {
  const int code = zip_error_code_zip(zip_get_error(za));
  return code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD;
}

class Unpacker {
 public:
  Unpacker(zip_t* za, const fs::path& folder, const ZipUnpackOptions& options)
      : za_(za), folder_(folder), options_(options), password_(options.password) {}

  void Run(const std::vector<PlannedEntry>& plan) {
    for (const auto& entry : plan) total_ += entry.size;
    Report();
    for (const auto& entry : plan) {
      const fs::path target = folder_ / entry.relative;
      std::error_code ec;
      if (entry.is_folder) {
        fs::create_directories(target, ec);
        if (ec) throw ZipError("cannot create " + Quoted(target) + ": " + ec.message());
        continue;
      }
      fs::create_directories(target.parent_path(), ec);
      if (ec) throw ZipError("cannot create " + Quoted(target.parent_path()) + ": " + ec.message());
      Extract(entry, target);
    }
    // Data shorter than the declared sizes leaves done_ below total_. Setting done_ to total_
    // makes the last report 100.
    if (last_percent_ < 100) {
      done_ = total_;
      Report();
    }
  }

 private:
  ZipFilePtr Open(const PlannedEntry& entry) {
    if (!entry.encrypted) {
      zip_file_t* file = zip_fopen_index(za_, entry.index, 0);
      if (!file) throw ZipError(zip_strerror(za_));
      return ZipFilePtr(file);
    }
    // The known password is tried first. A failure that is not about the password ends the entry
    // at once, without asking.
    if (!password_.empty()) {
      if (zip_file_t* file = zip_fopen_index_encrypted(za_, entry.index, 0, password_.c_str())) {
        return ZipFilePtr(file);
      }
      if (!IsPasswordError(za_)) throw ZipError(zip_strerror(za_));
    }
    if (options_.get_password) {
      const char* comment = zip_get_archive_comment(za_, nullptr, ZIP_FL_ENC_RAW);
      if (auto asked = options_.get_password(DecodeName(comment ? comment : ""));
          asked && !asked->empty()) {
        if (zip_file_t* file = zip_fopen_index_encrypted(za_, entry.index, 0, asked->c_str())) {
          // The password is kept so that later encrypted entries try it first and ask again only
          // if it fails.
          password_ = *asked;
          return ZipFilePtr(file);
        }
        if (!IsPasswordError(za_)) throw ZipError(zip_strerror(za_));
        throw ZipError("wrong password for " + entry.relative.string());
      }
    }
    throw ZipError("a password is needed for " + entry.relative.string());
  }

  void Extract(const PlannedEntry& entry, const fs::path& target) {
    ZipFilePtr source = Open(entry);
    // The temporary file sits in the target's folder, so the final rename stays on one file system
    // and replaces any existing file in a single step.
    const fs::path part = target.parent_path() / ("." + target.filename().string() + ".part");
    const int fd =
        ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) throw ZipError("cannot write " + Quoted(part));
    // From here on, any failure, including a cancel from the progress handler, closes and deletes
    // the .part file before the error propagates.
    try {
      uint64_t written = 0;
      for (;;) {
        const zip_int64_t n = zip_fread(source.get(), buffer_.data(), buffer_.size());
        if (n < 0) {
          throw ZipError(entry.encrypted
                             ? "wrong password or damaged data in " + entry.relative.string()
                             : std::string(zip_file_strerror(source.get())));
        }
        if (n == 0) break;
        written += static_cast<uint64_t>(n);
        // The planned size bounds what may be written, so data beyond the size counted against the
        // bomb limits stops the entry.
        if (written > entry.size) throw ZipError("entry larger than declared: " + target.string());
        WriteAll(fd, static_cast<size_t>(n), part);
        done_ += static_cast<uint64_t>(n);
        Report();
      }
      // A time of 0 means none was stored, and the file then keeps the current time.
      if (entry.mtime > 0) {
        const timespec times[2] = {{entry.mtime, 0}, {entry.mtime, 0}};
        ::futimens(fd, times);
      }
      if (::close(fd) != 0) throw ZipError("cannot write " + Quoted(part));
    } catch (...) {
      ::close(fd);
      ::unlink(part.c_str());
      throw;
    }
    std::error_code ec;
    fs::rename(part, target, ec);
    if (ec) {
      ::unlink(part.c_str());
      throw ZipError("cannot write " + Quoted(target) + ": " + ec.message());
    }
  }

  void WriteAll(int fd, size_t size, const fs::path& part) {
    const char* data = buffer_.data();
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n <= 0) throw ZipError("cannot write " + Quoted(part));
      data += n;
      size -= static_cast<size_t>(n);
    }
  }

  void Report() {
    if (!options_.progress) return;
    // A total_ of 0 counts as finished. done_ never exceeds total_, which is at most 4 GiB, so
    // done_ * 100 fits in uint64_t. For example, 3 of 200 bytes gives 1.
    const int percent = total_ == 0 ? 100 : static_cast<int>(done_ * 100 / total_);
    // The percentage only grows, so the handler is called at most 101 times per run.
    if (percent == last_percent_) return;
    last_percent_ = percent;
    if (options_.progress(percent)) throw ZipError("unpacking cancelled");
  }

  zip_t* za_;
  fs::path folder_;
  const ZipUnpackOptions& options_;
  Bytes password_;
  std::vector<char> buffer_ = std::vector<char>(kCopyBuffer);
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  int last_percent_ = -1;
};

}  // namespace

void ZipUnpack(const fs::path& archive, const fs::path& folder, const ZipUnpackOptions& options) {
  ZipPtr za = OpenForReading(archive);
  // The whole plan is made before the folder is created, so a refused archive leaves nothing on
  // disk.
  std::vector<PlannedEntry> plan = PlanUnpack(za.get(), options.mask);
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Checking is_directory as well makes a path that exists but is not a folder fail here.
  if (ec || !fs::is_directory(folder, ec)) throw ZipError("cannot create " + Quoted(folder));
  Unpacker(za.get(), folder, options).Run(plan);
}

std::vector<Text> ZipEntryNames(const fs::path& archive) {
  ZipPtr za = OpenForReading(archive);
  std::vector<Text> names;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    names.push_back(EntryName(za.get(), static_cast<zip_uint64_t>(i)));
  }
  return names;
}

Text ZipComment(const fs::path& archive) {
  ZipPtr za = OpenForReading(archive);
  const char* comment = zip_get_archive_comment(za.get(), nullptr, ZIP_FL_ENC_RAW);
  return DecodeName(comment ? comment : "");
}

void ZipPack(const fs::path& archive, const std::vector<fs::path>& files, const Bytes& password) {
  std::error_code ec;
  if (fs::is_directory(archive, ec)) throw ZipError(Quoted(archive) + " is a folder");
  int code = 0;
  zip_t* raw = zip_open(archive.c_str(), ZIP_CREATE, &code);
  if (!raw) throw ZipError("cannot open " + Quoted(archive) + ": " + OpenErrorText(code));
  ZipPtr za(raw);
  for (const fs::path& file : files) {
    // libzip reads the file only when the archive is written; a file that
    // cannot be read is named here instead.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ZipError("cannot read " + Quoted(file));
    ::close(fd);
    zip_source_t* source = zip_source_file(za.get(), file.c_str(), 0, -1);
    if (!source) throw ZipError("cannot read " + Quoted(file) + ": " + zip_strerror(za.get()));
    const std::string name = file.filename().string();
    const zip_int64_t index =
        zip_file_add(za.get(), name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
    if (index < 0) {
      // The source is freed here because the failed add did not take it over.
      zip_source_free(source);
      throw ZipError("cannot add " + Quoted(file) + ": " + zip_strerror(za.get()));
    }
    if (!password.empty() && zip_file_set_encryption(za.get(), static_cast<zip_uint64_t>(index),
                                                     ZIP_EM_TRAD_PKWARE, password.c_str()) < 0) {
      throw ZipError("cannot encrypt " + Quoted(file) + ": " + zip_strerror(za.get()));
    }
  }
  // On failure the archive stays open, and ZipPtr discards it.
  if (zip_close(za.get()) < 0) {
    throw ZipError("cannot write " + Quoted(archive) + ": " + zip_strerror(za.get()));
  }
  // A successful zip_close has already freed the archive, so the pointer is released rather than
  // discarded again.
  za.release();
}

}  // namespace leafcast
