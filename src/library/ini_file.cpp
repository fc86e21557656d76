/*
 * Reads and writes single keys of ini files, holding every file access under one process-wide
 * mutex. A read takes the file's bytes under the lock, then parses them outside it into an
 * IniDocument: ParseDocument detects the encoding, splits the lines and keeps the raw bytes of
 * byte-encoded lines. Locate finds the section's end and the key's line. Reading strips quotes and
 * truncates the value. Writing holds the lock across the whole read-modify-write, edits or inserts
 * one line, re-encodes with Serialise and swaps the file in through ReplaceFile.
 */
#include "library/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <vector>

#include "library/function_error.h"
#include "text/file_bytes.h"
#include "text/string_utils.h"

namespace leafcast {
namespace {

// Read results, including a default, are cut to this many UTF-16 units: a 3000-unit value returns
// its first 2047.
constexpr size_t kMaxValue = 2047;

// kGbk is what any file without a BOM or non-ASCII UTF-8 gets; Serialise may turn kGbk into kUtf8
// before writing.
enum class FileEncoding { kGbk, kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };

// One line of the file. For byte encodings `raw` keeps the line's own bytes
// so that lines we do not touch are written back exactly as they were.
struct Line {
  Text text;
  // nullopt for UTF-16 lines and for lines created or edited here; Serialise writes raw in
  // preference to text, and the line end is never part of it.
  std::optional<Bytes> raw;
};

// A default-constructed document, as used for a missing file, is GBK with CRLF and has no lines;
// crlf sets the one line end written after every line.
struct IniDocument {
  FileEncoding encoding = FileEncoding::kGbk;
  bool crlf = true;
  std::vector<Line> lines;
};

// Profile reads and writes of every thread go through one lock, so two
// scripts updating the same file cannot lose each other's keys.
std::mutex& IniLock() {
  // A function-local static is initialised once, thread-safely, on first use.
  static std::mutex lock;
  return lock;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Only space and tab are cut at the front; at the back a '\r' goes too, so "  a=b \r" becomes
// "a=b".
TextView Trim(TextView s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

bool SameName(TextView a, TextView b) { return SameTextIgnoringCase(a, b); }

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<TextView> SectionOf(TextView line) {
  line = Trim(line);
  if (line.empty() || line.front() != u'[') return std::nullopt;
  line.remove_prefix(1);
  // Without a ']' find gives npos and substr takes the rest, so "[abc" still names "abc"; text
  // after the first ']' is ignored.
  const size_t close = line.find(u']');
  return Trim(line.substr(0, close));
}

struct KeyLine {
  TextView key;
  TextView value;
};

// Splits at the first '=', so "a = b=c" gives key "a" and value "b=c"; a line without '=' is all
// key with an empty value.
KeyLine KeyOf(TextView line) {
  line = Trim(line);
  const size_t eq = line.find(u'=');
  if (eq == TextView::npos) return {line, {}};
  return {Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

Text Decode16(std::string_view bytes, bool little_endian) {
  Text text;
  text.reserve(bytes.size() / 2);
  // The i + 1 < size test drops an odd trailing byte; little-endian 0x41 0x00 gives 'A'.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[little_endian ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(bytes[little_endian ? i + 1 : i]);
    text.push_back(static_cast<char16_t>(hi << 8 | lo));
  }
  return text;
}

Bytes Encode16(TextView text, bool little_endian) {
  Bytes bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF);
    const char hi = static_cast<char>(c >> 8);
    bytes.push_back(little_endian ? lo : hi);
    bytes.push_back(little_endian ? hi : lo);
  }
  return bytes;
}

// A final "\n" adds no empty line because the loop stops once begin reaches the end; "a\n\nb"
// gives "a", "", "b", and empty text gives no lines.
std::vector<Text> SplitLines(TextView text) {
  std::vector<Text> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find(u'\n', begin);
    if (end == TextView::npos) end = text.size();
    TextView line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.emplace_back(line);
    begin = end + 1;
  }
  return lines;
}

IniDocument ParseDocument(const Bytes& bytes) {
  IniDocument doc;
  // compare on a shorter string compares only what exists, so a file shorter than the mark simply
  // does not match.
  auto starts = [&](std::string_view bom) { return bytes.compare(0, bom.size(), bom) == 0; };
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const bool le = starts("\xFF\xFE");
    doc.encoding = le ? FileEncoding::kUtf16Le : FileEncoding::kUtf16Be;
    const Text text = Decode16(std::string_view(bytes).substr(2), le);
    // CRLF is kept when any CRLF appears or when there is no line break at all, so an empty or
    // one-line file writes CRLF.
    doc.crlf = text.find(u"\r\n") != Text::npos || text.find(u'\n') == Text::npos;
    for (Text& line : SplitLines(text)) {
      doc.lines.push_back({std::move(line), std::nullopt});
    }
    return doc;
  }
  doc.crlf = bytes.find("\r\n") != Bytes::npos || bytes.find('\n') == Bytes::npos;
  std::string_view body = bytes;
  if (starts("\xEF\xBB\xBF")) {
    doc.encoding = FileEncoding::kUtf8Bom;
    body.remove_prefix(3);
  } else if (IsValidUtf8(bytes) && HasNonAscii(bytes)) {
    doc.encoding = FileEncoding::kUtf8;
  }
  const int code_page = doc.encoding == FileEncoding::kGbk ? kCodePageGbk : kCodePageUtf8;
  size_t begin = 0;
  while (begin < body.size()) {
    size_t end = body.find('\n', begin);
    if (end == std::string_view::npos) end = body.size();
    std::string_view raw = body.substr(begin, end - begin);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    doc.lines.push_back({Decode(raw, code_page), Bytes(raw)});
    begin = end + 1;
  }
  return doc;
}

// The file's bytes; nullopt when it is missing or cannot be read.
std::optional<Bytes> TryReadFile(const std::filesystem::path& file) {
  try {
    return ReadFileBytes(file);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// Where a section's lines end (after its last non-blank line) and the line of
// the key in it. Only the first section of a name counts.
struct Location {
  bool section_found = false;
  size_t end = 0;
  std::optional<size_t> key;
};

// Worked case: lines "[a]", "x=1", "", "[b]" with section a and key y give section_found, end 2
// and no key, so a new key is inserted after "x=1", before the blank line.
Location Locate(const IniDocument& doc, TextView section, TextView key) {
  Location loc;
  // The lines before the first header form the nameless section.
  bool inside = section.empty();
  loc.section_found = inside;
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    if (auto name = SectionOf(doc.lines[i].text)) {
      // The next header of any name ends the section that was found.
      if (inside) return loc;
      if (!loc.section_found && SameName(*name, section)) {
        inside = loc.section_found = true;
        loc.end = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    // Blank lines do not move end, so new keys go before the blank lines that separate sections.
    if (!Trim(doc.lines[i].text).empty()) loc.end = i + 1;
    // A line without "=" holds no key.
    if (!loc.key && doc.lines[i].text.find(u'=') != Text::npos &&
        SameName(KeyOf(doc.lines[i].text).key, key)) {
      // Only the first matching key line is recorded.
      loc.key = i;
    }
  }
  return loc;
}

// True when encoding to GBK and decoding back gives the same text.
bool FitsGbk(TextView text) { return Decode(Encode(text, kCodePageGbk), kCodePageGbk) == text; }

// Takes the document by non-const reference because it may change its encoding.
Bytes Serialise(IniDocument& doc) {
  if (doc.encoding == FileEncoding::kGbk) {
    for (const Line& line : doc.lines) {
      // Only lines without raw bytes (new or edited) are checked; raw lines came from the file's
      // own GBK bytes.
      if (!line.raw && !FitsGbk(line.text)) {
        doc.encoding = FileEncoding::kUtf8;
        // The raw GBK bytes would be wrong inside a UTF-8 file, so every line is re-encoded from
        // its text.
        for (Line& l : doc.lines) l.raw.reset();
        break;
      }
    }
  }
  const Text eol = doc.crlf ? u"\r\n" : u"\n";
  Bytes out;
  switch (doc.encoding) {
    case FileEncoding::kUtf16Le:
    case FileEncoding::kUtf16Be: {
      const bool le = doc.encoding == FileEncoding::kUtf16Le;
      // UTF-16 output always starts with its BOM, and every line, the last included, ends with
      // eol.
      out = le ? "\xFF\xFE" : "\xFE\xFF";
      Text all;
      for (const Line& line : doc.lines) all += line.text + eol;
      return out + Encode16(all, le);
    }
    case FileEncoding::kUtf8Bom:
      out = "\xEF\xBB\xBF";
      // The BOM is written first, then the lines go out as UTF-8 like kUtf8.
      [[fallthrough]];
    case FileEncoding::kUtf8:
    case FileEncoding::kGbk: {
      const int code_page = doc.encoding == FileEncoding::kGbk ? kCodePageGbk : kCodePageUtf8;
      const Bytes eol_bytes = doc.crlf ? "\r\n" : "\n";
      for (const Line& line : doc.lines) {
        out += line.raw ? *line.raw : Encode(line.text, code_page);
        out += eol_bytes;
      }
      return out;
    }
  }
  return out;
}

// Writes through a temporary file in the same folder and renames it over the
// target, so a failed write never leaves a truncated ini file behind.
bool ReplaceFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::error_code ec;
  std::filesystem::path target = file;
  // The link is resolved so that the rename replaces the file it points to and leaves the link in
  // place.
  if (std::filesystem::is_symlink(target, ec)) {
    target = std::filesystem::weakly_canonical(target, ec);
    if (ec) return false;
  }
  // mkstemp replaces the X's and creates the file; the same folder keeps the rename on one file
  // system.
  std::string temp = target.string() + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat st {};
  // The target's permission bits are carried over; a new file gets 0644 instead of mkstemp's 0600.
  const mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    // Short writes continue from done; EINTR retries and any other error stops with ok false.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      ok = errno == EINTR;
      continue;
    }
    done += static_cast<size_t>(n);
  }
  // close runs even after a failed write, and its own failure also counts.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  // On any failure the temporary file is removed and the target stays as it was.
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

Text ReadIniString(const std::filesystem::path& file, TextView section, TextView key,
                   TextView default_value) {
  // Only the default loses trailing blanks; a found value is trimmed by KeyOf.
  TextView fallback = default_value;
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
  std::optional<Bytes> bytes;
  {
    // The lock covers only reading the bytes; parsing works on this private copy.
    std::lock_guard guard(IniLock());
    bytes = TryReadFile(file);
  }
  Text result(fallback);
  // The profile rules find no value without a section and a key name.
  if (bytes && !section.empty() && !key.empty()) {
    const IniDocument doc = ParseDocument(*bytes);
    const Location loc = Locate(doc, section, key);
    if (loc.key) {
      TextView value = KeyOf(doc.lines[*loc.key].text).value;
      // Quotes go only when both ends carry the same mark: "'abc'" gives abc, while "\"abc'" stays
      // as it is.
      if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      result = Text(value);
    }
  }
  if (result.size() > kMaxValue) result.resize(kMaxValue);
  return result;
}

void WriteIniString(const std::filesystem::path& file, TextView section, TextView key,
                    TextView value) {
  // Held until the file has been replaced, so two writers in this process cannot lose each other's
  // keys.
  std::lock_guard guard(IniLock());
  IniDocument doc;
  std::error_code ec;
  // A missing file starts from an empty GBK, CRLF document; one that exists but cannot be read
  // throws.
  if (std::filesystem::exists(file, ec)) {
    std::optional<Bytes> bytes = TryReadFile(file);
    if (!bytes) throw FunctionError("Unable to write to " + file.string());
    doc = ParseDocument(*bytes);
  }
  const Location loc = Locate(doc, section, key);
  if (loc.key) {
    Line& line = doc.lines[*loc.key];
    // The key keeps its spelling from the file; spaces around '=' and the old value are dropped,
    // and raw is cleared so the line is re-encoded.
    line.text = Text(KeyOf(line.text).key) + u"=" + Text(value);
    line.raw.reset();
  } else {
    Line entry{Text(key) + u"=" + Text(value), std::nullopt};
    if (loc.section_found) {
      doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(loc.end), entry);
    } else {
      // A section not found is appended at the end of the file, header first; an empty section
      // name always counts as found.
      doc.lines.push_back({u"[" + Text(section) + u"]", std::nullopt});
      doc.lines.push_back(entry);
    }
  }
  if (!ReplaceFile(file, Serialise(doc))) {
    throw FunctionError("Unable to write to " + file.string());
  }
}

}  // namespace leafcast
