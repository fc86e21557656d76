/*
 * Tests ReplaceFileNameChars, which drops characters a file name may not hold, and ForceFolder,
 * which makes a folder with all its parents and reports no errors. Each ForceFolder test runs in a
 * fresh TempFolder, so relative paths and the checks through `dir` land in the same place.
 */
#include "text/file_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;

TEST(ReplaceFileNameChars, DeletesEveryForbiddenCharacter) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"第一章：开始?", "第一章：开始"},  // the full-width colon is allowed
      {"a:b?c", "abc"},
      {"a\\b/c*d\"e|f<g>h", "abcdefgh"},
      {"line\r\nbreak", "linebreak"},
      {"全角\u3000空格", "全角空格"},
      {"::??", ""},
      {"", ""},
      {"plain name.txt", "plain name.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ReplaceFileNameChars(T(c.in)), T(c.out));
  }
}

TEST(ForceFolder, CreatesFoldersWithAllParents) {
  testing::TempFolder dir;
  std::string root = dir.path().string();

  // Doubled and mixed separators count as one each, so this must yield exactly a/b/c.
  ForceFolder(T(root + "/a//b\\\\c"), false);
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));

  // With the flag true the last part names a file, so only x/y is made and no file is created.
  ForceFolder(T(root + "\\x\\y\\file.txt"), true);
  EXPECT_TRUE(fs::is_directory(dir / "x/y"));
  EXPECT_FALSE(fs::exists(dir / "x/y/file.txt"));

  // Relative paths lie under the program folder, which TempFolder made `dir`.
  ForceFolder(u"rel/sub/", false);
  EXPECT_TRUE(fs::is_directory(dir / "rel/sub"));

  // An existing folder is left alone.
  dir.Write("rel/sub/keep.txt", "k");
  ForceFolder(u"rel/sub", false);
  EXPECT_EQ(dir.Read("rel/sub/keep.txt"), "k");
}

TEST(ForceFolder, FailuresAreSilent) {
  testing::TempFolder dir;
  dir.Write("plain", "x");
  std::string root = dir.path().string();
  // A plain file blocks the path, so nothing can be made; the call must neither throw nor leave
  // anything behind.
  EXPECT_NO_THROW(ForceFolder(T(root + "/plain/sub"), false));
  EXPECT_FALSE(fs::exists(dir / "plain/sub"));
  EXPECT_NO_THROW(ForceFolder(u"", false));
  EXPECT_NO_THROW(ForceFolder(u"name-only.txt", true));
  EXPECT_NO_THROW(ForceFolder(u"/proc/leafcast-no/such", false));
}

}  // namespace
}  // namespace leafcast
