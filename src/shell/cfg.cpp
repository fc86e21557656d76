/*
 * Implements TCfg. CfgLoad works out the file's encoding from a byte-order mark or from UTF-8
 * validity and splits the file into lines. For each line it keeps the decoded text, plus the
 * original bytes when encoding the text again would not give them back. The Cfg* accessors look
 * names up in this line list and, when asked to write, change it with SetValue and save it. Save
 * builds the bytes with FileBytes, writes them to a temporary file and renames that over the
 * target. The private helpers run under the lock that the public methods hold.
 */
#include "shell/cfg.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "runtime/host_registry.h"
#include "text/app_path.h"
#include "text/file_bytes.h"
#include "text/regex_routines.h"
#include "text/string_utils.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Lines end at CR LF, LF or CR; a last line without an end counts.
template <typename String>
std::vector<String> SplitLines(const String& text) {
  std::vector<String> lines;
  size_t start = 0;
  const size_t n = text.size();
  while (start < n) {
    size_t end = start;
    while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(start, end - start));
    // A CR followed by LF is taken as one line end, so it does not produce an extra empty line.
    if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

int CodePageOf(bool utf8) { return utf8 ? kCodePageUtf8 : kCodePageAnsi; }

[[noreturn]] void ThrowNotInteger(const Text& value) {
  throw ConversionError("'" + TextToUtf8(value) + "' is not a valid integer value");
}

[[noreturn]] void ThrowNotBoolean(const Text& value) {
  throw ConversionError("'" + TextToUtf8(value) + "' is not a valid boolean value");
}

// Empty or non-numeric text throws ConversionError; no default is involved here.
int32_t StrToInt(const Text& value) {
  auto number = VariantToInteger(Variant(value));
  if (!number) ThrowNotInteger(value);
  return *number;
}

bool StrToBool(const Text& value) {
  if (value.empty()) ThrowNotBoolean(value);
  // Numbers are tried first, so "-1" and "2" are true and "0" is false; after that, "true" and
  // "false" match in any case, and anything else throws.
  if (auto number = TextToNumber(value)) return *number != 0;
  if (SameTextIgnoringCase(value, u"true")) return true;
  if (SameTextIgnoringCase(value, u"false")) return false;
  ThrowNotBoolean(value);
}

}  // namespace

void TCfg::CfgLoad(const Text& file_name) {
  std::lock_guard lock(mutex_);
  // loaded_ is set and the list cleared before reading, so if ReadFileBytes throws, the store
  // counts as loaded with no entries and cfg_file_ already names the new file.
  loaded_ = true;
  lines_.clear();
  Text name = file_name.empty() ? cfg_file_ : file_name;
  std::filesystem::path path = AppFilePath(name);
  std::error_code ec;
  if (!path.parent_path().empty()) std::filesystem::create_directories(path.parent_path(), ec);
  cfg_file_ = name;
  // A missing file leaves the encoding as ANSI, so the first save writes an ANSI file unless a
  // value forces UTF-8.
  encoding_ = Encoding::kAnsi;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  Bytes bytes = ReadFileBytes(path);
  std::string_view body = bytes;
  if (body.starts_with(kUtf16LeBom) || body.starts_with(kUtf16BeBom)) {
    bool le = body.starts_with(kUtf16LeBom);
    encoding_ = le ? Encoding::kUtf16Le : Encoding::kUtf16Be;
    // UTF-16 lines keep no raw bytes; their decoded text is what gets written back.
    for (Text& line : SplitLines(Decode(body.substr(2), le ? kCodePageUtf16Le : kCodePageUtf16Be)))
      lines_.push_back({std::move(line), std::nullopt});
    return;
  }
  bool utf8 = false;
  if (body.starts_with(kUtf8Bom)) {
    encoding_ = Encoding::kUtf8Bom;
    body.remove_prefix(kUtf8Bom.size());
    utf8 = true;
  } else if (HasNonAscii(body) && IsValidUtf8(body)) {
    encoding_ = Encoding::kUtf8;
    utf8 = true;
  }
  for (const std::string& raw : SplitLines(std::string(body))) {
    Text text = Decode(raw, CodePageOf(utf8));
    Line line{text, std::nullopt};
    // The raw bytes are kept only when the round trip changes them, so FileBytes can write such a
    // line back byte for byte.
    if (Encode(text, CodePageOf(utf8)) != raw) line.raw = raw;
    lines_.push_back(std::move(line));
  }
}

Text TCfg::CfgStr(const Text& name, const Text& default_value, bool write) {
  std::lock_guard lock(mutex_);
  if (!loaded_) return default_value;
  Text upper = UpperAscii(name);
  if (write) {
    SetValue(upper, default_value);
    Save();
  }
  auto value = Value(upper);
  // An entry such as "NAME=" counts as missing, so the default is returned.
  return value && !value->empty() ? *value : default_value;
}

int32_t TCfg::CfgInt(const Text& name, int32_t default_value, bool write) {
  std::lock_guard lock(mutex_);
  if (!loaded_) return default_value;
  Text upper = UpperAscii(name);
  if (write) {
    SetValue(upper, Utf8ToText(std::to_string(default_value)));
    Save();
  }
  // A missing entry becomes empty text, which throws ConversionError rather than returning the
  // default.
  return StrToInt(Value(upper).value_or(Text()));
}

bool TCfg::CfgBool(const Text& name, bool default_value, bool write) {
  std::lock_guard lock(mutex_);
  if (!loaded_) return default_value;
  Text upper = UpperAscii(name);
  if (write) {
    // true is stored as "-1", which StrToBool reads back as nonzero.
    SetValue(upper, default_value ? u"-1" : u"0");
    Save();
  }
  return StrToBool(Value(upper).value_or(Text()));
}

bool TCfg::Loaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

Text TCfg::CfgFile() const {
  std::lock_guard lock(mutex_);
  return cfg_file_;
}

std::vector<Text> TCfg::Lines() const {
  std::lock_guard lock(mutex_);
  std::vector<Text> lines;
  for (const Line& line : lines_) lines.push_back(line.text);
  return lines;
}

std::optional<Text> TCfg::Value(const Text& name) const {
  for (const Line& line : lines_) {
    // Only the part before the first '=' is the name, and it is not trimmed. "URL=a=b" gives
    // "a=b", while "NAME =x" does not match "NAME".
    size_t eq = line.text.find(u'=');
    if (eq == Text::npos) continue;
    if (SameTextIgnoringCase(TextView(line.text).substr(0, eq), name))
      return line.text.substr(eq + 1);
  }
  return std::nullopt;
}

void TCfg::SetValue(const Text& upper_name, const Text& value) {
  // A line break would split the entry into two lines on the next load.
  if (value.find_first_of(u"\r\n") != Text::npos)
    throw std::invalid_argument("a setting's value cannot hold a line break");
  // Only the first matching line is replaced or erased. After an erase, a later duplicate becomes
  // the one Value finds.
  for (auto it = lines_.begin(); it != lines_.end(); ++it) {
    size_t eq = it->text.find(u'=');
    if (eq == Text::npos || !SameTextIgnoringCase(TextView(it->text).substr(0, eq), upper_name))
      continue;
    if (value.empty()) {
      lines_.erase(it);
    } else {
      *it = Line{upper_name + u"=" + value, std::nullopt};
    }
    return;
  }
  // An empty value for a missing name adds nothing; any other value is appended as a new line at
  // the end.
  if (!value.empty()) lines_.push_back(Line{upper_name + u"=" + value, std::nullopt});
}

Bytes TCfg::FileBytes() const {
  Bytes out;
  switch (encoding_) {
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
      bool le = encoding_ == Encoding::kUtf16Le;
      Text all;
      // Every line, including the last, ends with CR LF; raw bytes are not used for UTF-16.
      for (const Line& line : lines_) all += line.text + u"\r\n";
      return Bytes(le ? kUtf16LeBom : kUtf16BeBom) +
             Encode(all, le ? kCodePageUtf16Le : kCodePageUtf16Be);
    }
    case Encoding::kUtf8Bom:
      // After the mark, a UTF-8 file with a byte-order mark is written exactly like plain UTF-8.
      out = kUtf8Bom;
      [[fallthrough]];
    case Encoding::kUtf8:
      for (const Line& line : lines_)
        out += (line.raw ? *line.raw : TextToUtf8(line.text)) + "\r\n";
      return out;
    case Encoding::kAnsi:
      break;
  }
  // GBK unless a written value has characters GBK cannot hold; then the
  // file turns UTF-8 rather than lose them.
  bool fits_ansi = true;
  for (const Line& line : lines_) {
    // A line without raw bytes fits when going to ANSI and back returns the same text. One line
    // that does not fit switches every decoded line to UTF-8, while lines with raw bytes keep
    // them; encoding_ itself is not changed.
    if (!line.raw && AnsiToText(TextToAnsi(line.text)) != line.text) fits_ansi = false;
  }
  for (const Line& line : lines_) {
    out += line.raw ? *line.raw : Encode(line.text, CodePageOf(!fits_ansi));
    out += "\r\n";
  }
  return out;
}

void TCfg::Save() {
  std::filesystem::path path = AppFilePath(cfg_file_);
  std::filesystem::path folder = path.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The temporary file sits in the same folder as the target, so the rename stays within one file
  // system.
  std::string temp = (folder / (path.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw FileError("cannot write " + path.string() + ": " + std::strerror(errno));
  try {
    // Flushed to the disk before the rename, so cfg.ini is either the old
    // file or the whole new one.
    Bytes bytes = FileBytes();
    std::string_view left = bytes;
    while (!left.empty()) {
      ssize_t n = ::write(fd, left.data(), left.size());
      // A write interrupted by a signal is retried, and partial writes continue from where they
      // stopped.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw FileError("cannot write " + temp + ": " + std::strerror(errno));
      left.remove_prefix(static_cast<size_t>(n));
    }
    if (::fsync(fd) != 0) throw FileError("cannot write " + temp + ": " + std::strerror(errno));
    ::close(fd);
    // Setting fd to -1 keeps the catch block from closing the descriptor a second time.
    fd = -1;
    // A new file gets the usual rw-r--r--; an existing one keeps its mode.
    auto perms = std::filesystem::status(path, ec).permissions();
    // status fails when the file does not exist yet; failures to set the mode are ignored.
    if (ec) perms = static_cast<std::filesystem::perms>(0644);
    std::filesystem::permissions(temp, perms, ec);
    std::filesystem::rename(temp, path);
  } catch (const std::exception& e) {
    if (fd >= 0) ::close(fd);
    std::filesystem::remove(temp, ec);
    // A FileError is rethrown as it is; any other exception, such as a failed rename, becomes a
    // FileError that names the target.
    if (dynamic_cast<const FileError*>(&e)) throw;
    throw FileError("cannot write " + path.string() + ": " + e.what());
  }
}

}  // namespace leafcast
