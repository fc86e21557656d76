/*
 * Checks the shell script that finishes an update once the running program has ended: ShellQuote's
 * quoting, the script's exact text, the refusal of a temporary folder that is or holds the program
 * folder, and a real run under /bin/sh in a sandbox. The run gives every path a name with spaces,
 * quotes, command substitutions or a newline. It then checks that the files moved, that the
 * program restarted with its arguments intact, and that no stray file appeared.
 */
#include "shell/update_restart.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/temp_folder.h"
#include "text/app_path.h"

namespace leafcast {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

// The id of a process that has ended, so the script's wait is over at once.
int EndedProcess() {
  // Forking and reaping a child gives the id of a process that no longer runs, so the script's
  // kill -0 loop ends on its first test.
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Polls every 20 ms up to 500 times, about ten seconds, because the script starts the program in
// the background and returns before the program writes.
bool WaitForFile(const fs::path& file) {
  for (int i = 0; i < 500 && !fs::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return fs::exists(file);
}

TEST(UpdateRestartTest, ShellQuoteMakesOneWord) {
  EXPECT_EQ(ShellQuote("plain"), "'plain'");
  // A single quote closes the quoting, is escaped, and reopens it; an empty string still gives one
  // empty word.
  EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
  EXPECT_EQ(ShellQuote(""), "''");
}

TEST(UpdateRestartTest, TheScriptsLines) {
  TempFolder home;
  std::string text =
      UpdateBatchText(4242, u"/opt/lc/leafcast", u"C:\\tmp\\up.zip", u"/tmp/new/", u"/opt/lc/");
  // The zip's name, with backslashes as slashes, is expected under the program folder that home
  // set. The copy takes the temporary folder's contents through '/.' into the program folder.
  EXPECT_EQ(text,
            "#!/bin/sh\n"
            "# Leafcast update: runs once the program has ended.\n"
            "while kill -0 4242 2>/dev/null; do sleep 1; done\n"
            "rm -f -- '" +
                (home.path() / "C:/tmp/up.zip").string() +
                "'\n"
                "nice -n 19 cp -R -f -- '/tmp/new/'/. '/opt/lc/'\n"
                "nice -n 19 rm -rf -- '/tmp/new/'\n"
                "'/opt/lc/leafcast' --home '/opt/lc/' </dev/null >/dev/null 2>&1 &\n"
                "exit 0\n");
}

TEST(UpdateRestartTest, ATemporaryFolderThatHoldsTheProgramIsRefused) {
  TempFolder home;
  // Each of these is empty, is the program folder /opt/lc/, contains it, or reduces to it after
  // '..'. A folder inside the program folder is accepted.
  for (const char16_t* temp : {u"", u"/", u"/opt/lc", u"/opt/lc/", u"/opt", u"/opt/lc/../lc"}) {
    SCOPED_TRACE(TextToUtf8(temp));
    EXPECT_THROW(UpdateBatchText(1, u"/opt/lc/leafcast", u"up.zip", temp, u"/opt/lc/"),
                 std::invalid_argument);
  }
  EXPECT_NO_THROW(UpdateBatchText(1, u"/opt/lc/leafcast", u"up.zip", u"/opt/lc/tmp", u"/opt/lc/"));
}

// Runs the script for hostile names in a sandbox: every step happens, in
// order, and no name runs a command.
TEST(UpdateRestartTest, HostileNamesRunNoCommand) {
  const std::string hostile[] = {
      "with space",       "quote'single",    "quote\"double",
      "$(touch PWNED_a)", "`touch PWNED_b`", "semi;touch PWNED_c",
      "new\nline",        "-dash",           "dollar$HOME${PATH}",
  };
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    TempFolder sandbox;
    fs::path app = sandbox / ("app " + name);
    fs::path tmp = sandbox / ("tmp " + name);
    fs::path up = sandbox / ("up " + name + ".zip");
    fs::create_directories(app);
    fs::create_directories(tmp / ("sub " + name));
    WriteBytes(tmp / ("sub " + name) / "new.txt", "new");
    WriteBytes(tmp / "top.txt", "top");
    WriteBytes(app / "top.txt", "old");
    WriteBytes(up, "zip");
    // The "program" records that it was started, and with which arguments.
    fs::path exe = app / ("leafcast " + name);
    // Written under another name first, so the test never reads it half done.
    WriteBytes(
        exe,
        "#!/bin/sh\nd=\"$(dirname \"$0\")\"\n"
        "printf '%s|' \"$@\" > \"$d/started.tmp\" && mv \"$d/started.tmp\" \"$d/started.txt\"\n");
    fs::permissions(exe, fs::perms::owner_all);

    std::string text = UpdateBatchText(EndedProcess(), PathToText(exe), PathToText(up),
                                       PathToText(tmp), PathToText(app) + u"/");
    fs::path script = sandbox / "__del.bat";
    WriteBytes(script, text);
    std::string command = "cd '" + sandbox.path().string() + "' && /bin/sh __del.bat";
    // The script runs with the sandbox as its working folder, so any command a name managed to run
    // would leave its PWNED file there for the scan below.
    ASSERT_EQ(std::system(command.c_str()), 0);

    ASSERT_TRUE(WaitForFile(app / "started.txt"));
    // The fake program joins its arguments with '|', so this shows that --home and the folder each
    // arrived as one argument.
    EXPECT_EQ(ReadBytes(app / "started.txt"), "--home|" + app.string() + "/|");
    EXPECT_FALSE(fs::exists(up));
    EXPECT_EQ(ReadBytes(app / "top.txt"), "top");
    EXPECT_EQ(ReadBytes(app / ("sub " + name) / "new.txt"), "new");
    EXPECT_FALSE(fs::exists(tmp));
    for (const auto& entry : fs::recursive_directory_iterator(sandbox.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("PWNED")) << entry.path();
    }
  }
}

TEST(UpdateRestartTest, WriteUpdateBatchWritesDataDelBat) {
  TempFolder home;
  // A temporary folder that would take the program is refused before anything
  // is written or started.
  EXPECT_THROW(WriteUpdateBatch(u"up.zip", u""), std::invalid_argument);
  EXPECT_FALSE(fs::exists(home / "data/__del.bat"));
}

}  // namespace
}  // namespace leafcast
