#pragma once

// A fresh folder of its own per test, removed with everything in it when the
// object goes, so neither a failed assertion nor a second run leaves it behind.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/file_contents.h"

namespace leafcast::testing {

class TempFolder {
 public:
  // Most tests want the folder as the program folder (InitAppPath) while it
  // lives; tests of code that never looks there keep the program folder as is.
  enum class ProgramFolder { kThisFolder, kUnchanged };

  explicit TempFolder(ProgramFolder program = ProgramFolder::kThisFolder);
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes `bytes` to `name` under the folder, creating its parents.
  void Write(std::string_view name, std::string_view bytes) const;
  // The bytes of `name` under the folder; empty when it cannot be read.
  std::string Read(std::string_view name) const;

 private:
  std::filesystem::path path_;
  ProgramFolder program_;
};

}  // namespace leafcast::testing
