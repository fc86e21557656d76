/*
 * Scans a folder's regular files into the icon table and checks each file's first bytes against
 * the PNG head. Entries are sorted by path and named by their lower-cased stem up to the first
 * dot. Name lookups then scan that table in order, so a picture's index stays fixed until the next
 * load.
 */
#include "shell/icon_list.h"

#include <algorithm>
#include <fstream>

#include "runtime/host_registry.h"
#include "text/app_path.h"
#include "text/string_utils.h"

namespace leafcast {

bool IsPngFile(const std::filesystem::path& file) {
  // Signature, then the IHDR chunk of length 13.
  static constexpr char kHead[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR";
  // The literal's closing NUL is not part of the head, so one is subtracted; the embedded NULs
  // still count because sizeof covers the whole array.
  constexpr size_t kHeadSize = sizeof(kHead) - 1;
  std::ifstream in(file, std::ios::binary);
  char head[kHeadSize] = {};
  // A file shorter than the head fails the read and counts as not a PNG.
  if (!in.read(head, kHeadSize)) return false;
  return std::equal(head, head + kHeadSize, kHead);
}

std::vector<Text> IconList::LoadIcons(const std::filesystem::path& folder) {
  pictures_.clear();
  std::vector<Text> errors;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // An error ends the scan: a missing folder never enters the loop, and an error midway keeps the
  // files found so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  // Directory order is unspecified, so sorting is what makes indices stable between loads.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    Text file_name = PathToText(file.filename());
    // The first dot, not the last: "a.b.png" gets the name "a".
    size_t dot = file_name.find(u'.');
    IconPicture picture;
    picture.name = dot == Text::npos ? Text() : LowerAscii(file_name.substr(0, dot));
    picture.file = file;
    picture.valid = IsPngFile(file);
    if (!picture.valid) errors.push_back(PathToText(file) + u": not a PNG picture");
    pictures_.push_back(std::move(picture));
  }
  return errors;
}

int IconList::IconIndex(TextView name) const {
  // The first match wins, so of two files with the same stem, the one that sorts first owns the
  // name.
  for (size_t i = 0; i < pictures_.size(); ++i) {
    if (SameTextIgnoringCase(pictures_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace leafcast
