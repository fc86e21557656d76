/*
 * Tests process listing, program launching and handing targets to the desktop opener on Linux,
 * using the test process itself and small scripts written into temporary folders. Task lines are
 * '||'-separated fields, which the Fields helper splits back apart. RunAndWait splits a command
 * line itself and runs the program without a shell. ShellOpen passes its target as one operand to
 * an xdg-open found on PATH.
 */
#include "library/processes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/temp_folder.h"

namespace leafcast {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Splits at every '||' and keeps empty fields: 'a||||b' gives 'a', '', 'b', and a line with no
// separator gives one field.
std::vector<Text> Fields(const Text& line) {
  std::vector<Text> fields;
  size_t begin = 0;
  while (true) {
    const size_t end = line.find(u"||", begin);
    fields.push_back(line.substr(begin, end - begin));
    if (end == Text::npos) return fields;
    begin = end + 2;
  }
}

Text Decimal(long n) { return Utf8ToText(std::to_string(n)); }

Text OwnName() {
  return Utf8ToText(std::filesystem::read_symlink("/proc/self/exe").filename().string());
}

// Every line must have exactly four fields: the pid, the executable's name, a positive number and
// the executable's full path.
TEST(TaskList, ListsThisProcessAsATaskLine) {
  const std::vector<Text> all = TaskList(u"", true);
  ASSERT_GT(all.size(), 1u);
  bool found = false;
  for (const Text& line : all) {
    const std::vector<Text> f = Fields(line);
    ASSERT_EQ(f.size(), 4u) << TextToUtf8(line);
    if (f[0] != Decimal(getpid())) continue;
    found = true;
    EXPECT_EQ(f[1], OwnName());
    EXPECT_GT(std::stol(TextToUtf8(f[2])), 0);
    EXPECT_EQ(f[3], Utf8ToText(std::filesystem::read_symlink("/proc/self/exe").string()));
  }
  EXPECT_TRUE(found);
}

// The upper-cased name still matches, so filtering folds ASCII case; false as the second argument
// returns the processes that do not match.
TEST(TaskList, FiltersByNameInAnyAsciiCase) {
  Text upper = OwnName();
  for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
  const std::vector<Text> mine = TaskList(upper, true);
  ASSERT_FALSE(mine.empty());
  for (const Text& line : mine) EXPECT_NE(Fields(line)[1].find(OwnName()), Text::npos);
  const std::vector<Text> others = TaskList(upper, false);
  for (const Text& line : others) EXPECT_EQ(Fields(line)[1].find(OwnName()), Text::npos);
  EXPECT_FALSE(others.empty());

  EXPECT_TRUE(TaskExists(upper));
  // TaskExists must find this process by at least one of two pid spellings; an empty or unknown
  // name finds nothing.
  EXPECT_TRUE(TaskExists(u"||" + Decimal(getpid()) + u"||") ||
              TaskExists(Decimal(getpid()) + u"||"));
  EXPECT_FALSE(TaskExists(u""));
  EXPECT_FALSE(TaskExists(u"no-such-process-name-xyz"));
}

// Quotes group words and are dropped, and an escaped quote is literal. An empty pair of quotes is
// an empty argument, shell characters stay plain text, and blanks alone give no arguments.
TEST(RunAndWait, SplitsTheCommandLineWithoutAShell) {
  const struct {
    const char16_t* line;
    std::vector<Bytes> args;
  } cases[] = {
      {u"prog a  b", {"prog", "a", "b"}},
      {u"\"my prog\" \"a b\" c", {"my prog", "a b", "c"}},
      {u"echo \\\"q\\\" \"\"", {"echo", "\"q\"", ""}},
      {u"a;b|c $(x)", {"a;b|c", "$(x)"}},
      {u"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << TextToUtf8(c.line);
}

TEST(RunAndWait, WaitsForTheProgramAndPassesArgumentsVerbatim) {
  TempFolder dir;
  const std::string marker = (dir / "done").string();
  // With true, the call returns only after the child ends, so the marker touched after the sleep
  // already exists.
  ASSERT_TRUE(RunAndWait(Utf8ToText("sh -c \"sleep 0.2; echo out; touch " + marker + "\""), true));
  EXPECT_TRUE(std::filesystem::exists(marker));  // it ran to its end before we returned

  // Shell syntax in an argument is just text: the file gets that name.
  const std::string odd = (dir / "x; touch injected").string();
  ASSERT_TRUE(RunAndWait(Utf8ToText("touch \"" + odd + "\""), false));
  EXPECT_TRUE(std::filesystem::exists(odd));
  EXPECT_FALSE(std::filesystem::exists(dir / "injected"));
  EXPECT_FALSE(std::filesystem::exists("injected"));

  // An unknown program or an empty line makes RunAndWait return false.
  EXPECT_FALSE(RunAndWait(u"/no/such/program arg", true));
  EXPECT_FALSE(RunAndWait(u"", true));
}

TEST(RunAndWait, LooksInTheProgramFolderBeforeThePath) {
  TempFolder dir;  // the program folder while the test runs
  const auto marker = dir / "ran";
  // Named like a program on the path, so only the search order decides.
  WriteBytes(dir / "true", "#!/bin/sh\necho \"$1\" > " + marker.string() + "\n");
  // An executable file in the program folder runs in preference to the same name on PATH; once its
  // execute bit is cleared, the PATH program runs and no marker is written.
  chmod((dir / "true").c_str(), 0755);
  ASSERT_TRUE(RunAndWait(u"true local", true));
  EXPECT_EQ(ReadBytes(marker), "local\n");
  // A file that is not executable is passed over for the path's program.
  std::filesystem::remove(marker);
  chmod((dir / "true").c_str(), 0644);
  ASSERT_TRUE(RunAndWait(u"true local", true));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ShellOpen, HandsTheTargetToXdgOpenAndReturnsAtOnce) {
  TempFolder dir;
  const auto log = dir / "args";
  // The stub logs its arguments only after a delay, so an absent log right after the call shows
  // ShellOpen does not wait.
  WriteBytes(dir / "xdg-open",
             "#!/bin/sh\nsleep 0.3\nprintf '%s|\\n' \"$@\" >> " + log.string() + "\n");
  chmod((dir / "xdg-open").c_str(), 0755);
  const std::string old_path = getenv("PATH");
  setenv("PATH", (dir.path().string() + ":" + old_path).c_str(), 1);
  const bool started = ShellOpen(u"-rf x");
  EXPECT_FALSE(std::filesystem::exists(log));  // did not wait
  const bool url = ShellOpen(u"http://example.com/a b");
  // PATH is restored before the asserts, so a failing assert cannot leave it changed.
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(started);
  ASSERT_TRUE(url);
  // A target beginning with '-' reaches the opener as './-rf x', so it is not read as an option,
  // while a URL passes unchanged with its blank.
  const std::string first = "./-rf x|\n";
  const std::string second = "http://example.com/a b|\n";
  // Polls up to 200 × 50 ms = 10 s for both log lines.
  for (int i = 0; i < 200 && ReadBytes(log).size() < first.size() + second.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Either call may finish first; each passed one operand, never an option.
  const std::string args = ReadBytes(log);
  EXPECT_TRUE(args == first + second || args == second + first) << args;
  // An empty target returns false.
  EXPECT_FALSE(ShellOpen(u""));
}

}  // namespace
}  // namespace leafcast
