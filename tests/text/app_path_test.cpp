/*
 * Tests where the program folder comes from: the executable's folder by default, then
 * LEAFCAST_HOME, then an explicit option, always ending in one slash. It also checks how file
 * names resolve under that folder, the stamped version, and that references survive
 * re-initialising.
 */
#include "text/app_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "leafcast_version.h"

namespace leafcast {
namespace {

// Restores LEAFCAST_HOME and the default paths after each test.
class AppPathTest : public ::testing::Test {
 protected:
  // The variable is saved and removed so each test starts without it; TearDown puts it back and
  // resets the paths.
  void SetUp() override {
    const char* env = std::getenv("LEAFCAST_HOME");
    had_env_ = env != nullptr;
    if (had_env_) saved_env_ = env;
    ::unsetenv("LEAFCAST_HOME");
  }
  void TearDown() override {
    if (had_env_) {
      ::setenv("LEAFCAST_HOME", saved_env_.c_str(), 1);
    } else {
      ::unsetenv("LEAFCAST_HOME");
    }
    InitAppPath({});
  }

 private:
  bool had_env_ = false;
  std::string saved_env_;
};

TEST_F(AppPathTest, DefaultIsTheExecutableFolderWithSlash) {
  InitAppPath({});
  // On Linux /proc/self/exe links to the running test binary.
  std::string exe_folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(TextToUtf8(AppPath()), exe_folder + "/");
  EXPECT_EQ(DataPath(), AppPath() + u"data/");
}

TEST_F(AppPathTest, EnvironmentAndHomeOptionOverride) {
  ::setenv("LEAFCAST_HOME", "/srv/leafcast-env", 1);
  InitAppPath({});
  EXPECT_EQ(AppPath(), u"/srv/leafcast-env/");

  // The command-line option wins over the variable; a trailing slash is kept single.
  InitAppPath("/opt/leafcast/");
  EXPECT_EQ(AppPath(), u"/opt/leafcast/");
  EXPECT_EQ(DataPath(), u"/opt/leafcast/data/");

  InitAppPath("home-rel");
  // A relative option is resolved against the current working folder.
  std::string expected = (std::filesystem::current_path() / "home-rel").string() + "/";
  EXPECT_EQ(TextToUtf8(AppPath()), expected);
}

TEST_F(AppPathTest, VersionIsTheStampedDigitsAndDots) {
  Text version = GetAppFileVersion();
  EXPECT_EQ(TextToUtf8(version), LEAFCAST_VERSION);
  EXPECT_TRUE(std::regex_match(TextToUtf8(version), std::regex(R"(\d+(\.\d+)*)")))
      << TextToUtf8(version);
  EXPECT_EQ(AppVersion(), version);
}

TEST_F(AppPathTest, FileNamesResolveUnderTheProgramFolder) {
  InitAppPath("/home/u/lc");
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"debug.log", "/home/u/lc/debug.log"},
      {"data\\sub\\f.txt", "/home/u/lc/data/sub/f.txt"},
      {"download/书名.txt", "/home/u/lc/download/书名.txt"},
      {"/tmp/x.txt", "/tmp/x.txt"},
      {"C:\\dir\\x.txt", "C:/dir/x.txt"},
      {"", "/home/u/lc/"},
  };
  // Relative names, with backslashes as slashes, land under the folder; absolute and drive paths
  // keep their place; an empty name gives the folder itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppFilePath(T(c.name)).string(), c.path);
  }
}

TEST_F(AppPathTest, ReferencesStayValidAcrossReinitialisation) {
  InitAppPath("/first");
  const Text& first = AppPath();
  InitAppPath("/second");
  // A reference taken before re-initialising keeps its old text instead of changing or dangling.
  EXPECT_EQ(first, u"/first/");
  EXPECT_EQ(AppPath(), u"/second/");
}

}  // namespace
}  // namespace leafcast
