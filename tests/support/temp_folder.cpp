/*
 * Creates a unique folder under the system temporary folder with mkdtemp, optionally made the
 * program folder while the object lives. The destructor restores the default program folder and
 * removes the tree, ignoring errors.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <stdexcept>

#include "support/file_contents.h"
#include "text/app_path.h"

namespace leafcast::testing {

TempFolder::TempFolder(ProgramFolder program) : program_(program) {
  std::string pattern = (std::filesystem::temp_directory_path() / "leafcast-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then names the created folder.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (program_ == ProgramFolder::kThisFolder) InitAppPath(path_);
}

TempFolder::~TempFolder() {
  if (program_ == ProgramFolder::kThisFolder) InitAppPath({});
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  WriteBytes(file, bytes);
}

std::string TempFolder::Read(std::string_view name) const { return ReadBytes(path_ / name); }

}  // namespace leafcast::testing
