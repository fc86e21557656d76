/*
 * Maps a file name's extension to a MIME type through a table in the mime.types format, where each
 * line names a type followed by its extensions. The system table is read once and kept for the
 * life of the process; MimeTypeFromTable parses the given text on every call.
 */
#include "net/mime_types.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace leafcast {
namespace {

constexpr char16_t kFallback[] = u"application/octet-stream";

using MimeTable = std::unordered_map<std::string, std::string>;

// Text after "#" is dropped, and a line with no words is skipped. For "text/html html htm", both
// "html" and "htm" map to text/html.
MimeTable ParseTable(std::string_view text) {
  MimeTable table;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string type;
    std::string extension;
    if (!(words >> type)) continue;
    while (words >> extension) {
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      table.emplace(extension, type);  // the first type named for an extension wins
    }
  }
  return table;
}

const MimeTable& SystemTable() {
  // Built once, on first use, even with several threads. A file that cannot be read gives an empty
  // table, so every name then falls back to octet-stream.
  static const MimeTable table = [] {
    std::ifstream file("/etc/mime.types", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return ParseTable(text.str());
  }();
  return table;
}

// Only a dot after the last path separator counts: "a.dir/file" gives "", "archive.tar.gz" gives
// "gz", and "file." gives "". An empty extension is never a table key, so it falls back.
std::string LowerExtension(TextView file_name) {
  size_t dot = file_name.rfind(u'.');
  size_t slash = file_name.find_last_of(u"/\\");
  if (dot == TextView::npos || (slash != TextView::npos && dot < slash)) return std::string();
  std::string extension = TextToUtf8(file_name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

Text Lookup(const MimeTable& table, TextView file_name) {
  auto it = table.find(LowerExtension(file_name));
  return it == table.end() ? Text(kFallback) : Utf8ToText(it->second);
}

}  // namespace

Text GetMIMETypeFromFile(TextView file_name) { return Lookup(SystemTable(), file_name); }

Text MimeTypeFromTable(std::string_view table, TextView file_name) {
  return Lookup(ParseTable(table), file_name);
}

}  // namespace leafcast
