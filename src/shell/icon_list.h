#pragma once

// The task list's pictures, loaded from skin/icon/: one per file, named by
// the file name in lower case up to its first "." (no "." gives an empty
// name), in file-name order. A picture's index is its position. The shell
// knows names and files; the GUI draws them.

#include <filesystem>
#include <vector>

#include "text/code_page.h"

namespace leafcast {

struct IconPicture {
  Text name;
  std::filesystem::path file;
  // False for a file that is not a PNG picture; it keeps its place (so the
  // indices of the others stay) but shows nothing.
  bool valid = false;
};

class IconList {
 public:
  // Replaces the list with the files of `folder`; a missing folder gives an
  // empty list. Returns one message per file that is not a PNG picture.
  std::vector<Text> LoadIcons(const std::filesystem::path& folder);

  // The index of the first picture named `name` (any letter case), -1 when
  // none.
  int IconIndex(TextView name) const;

  const std::vector<IconPicture>& Pictures() const { return pictures_; }

 private:
  std::vector<IconPicture> pictures_;
};

// True when the file starts with a PNG signature and its header chunk.
bool IsPngFile(const std::filesystem::path& file);

}  // namespace leafcast
