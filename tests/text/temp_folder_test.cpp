#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "text/app_path.h"

namespace leafcast {
namespace {

using testing::TempFolder;

// The folder is fresh, its own, the program folder while it lives (unless
// asked not to be), and gone with its contents however its scope ends.
TEST(TempFolder, IsFreshAndGoesWithItsContentsHoweverTheScopeEnds) {
  const Text default_home = AppPath();
  std::filesystem::path first_path;
  try {
    const TempFolder first;
    const TempFolder second(TempFolder::ProgramFolder::kUnchanged);
    first_path = first.path();
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(std::filesystem::is_empty(first.path()));
    EXPECT_EQ(AppPath(), PathToText(first.path()) + u"/");
    first.Write("sub/deeper/a.bin", std::string("a\0b", 3));
    EXPECT_EQ(first.Read("sub/deeper/a.bin"), std::string("a\0b", 3));
    EXPECT_EQ(first.Read("missing"), "");
    throw std::runtime_error("the test ends early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(std::filesystem::exists(first_path));
  EXPECT_EQ(AppPath(), default_home);

  const TempFolder unchanged(TempFolder::ProgramFolder::kUnchanged);
  EXPECT_TRUE(std::filesystem::is_directory(unchanged.path()));
  EXPECT_EQ(AppPath(), default_home);
}

}  // namespace
}  // namespace leafcast
