/*
 * Runs `leafcast script` on fixture scripts as a child process and checks its standard output and
 * exit code. Fixture turns a name into a path under the test data's scripts folder, and Leafcast
 * puts the subcommand ahead of the arguments, so each test gives only the script and its
 * name/value pairs. The cases cover a successful run, the ways a script can fail, includes and a
 * GBK-encoded script, and malformed command lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/leafcast_process.h"

namespace {

using leafcast::e2e::RunResult;

std::string Fixture(const std::string& name) {
  return std::string(LEAFCAST_TEST_DATA) + "/scripts/" + name;
}

// Runs `leafcast script ARGS...` and collects standard output.
RunResult Leafcast(std::vector<std::string> args) {
  // Inserting at the front keeps the caller's arguments in order after the subcommand, e.g. {f,
  // "name", "world"} becomes {"script", f, "name", "world"}.
  args.insert(args.begin(), "script");
  return leafcast::e2e::RunLeafcast(args);
}

TEST(ScriptRunnerTest, RunsAScriptWithVariablesAndWritesOneLinePerCall) {
  RunResult run = Leafcast({Fixture("hello.dst"), "name", "world", "count", "41"});
  EXPECT_EQ(run.exit_code, 0);
  // Variables are strings: "41" + 1 is "411".
  EXPECT_EQ(run.out, "hello world\n411\n\nTrue\n42\n");
}

TEST(ScriptRunnerTest, ErrorsEndWithOneLineAndExitCodeOne) {
  struct Case {
    const char* file;
    std::string out;
  };
  const Case cases[] = {
      {"syntax_error.dst", "syntax_error:expected expression, got ';', 在第 2 行,第 9 个字符\n"},
      {"runtime_error.dst", "before\nundefinedFunction is not defined\n"},
      {"recursion.dst", "too much recursion\n"},
      {"throw.dst", "uncaught exception: thrown text\n"},
      {"include_broken.dst",
       "include_broken - unit_broken.dst:expected expression, got ';', 在第 2 行,第 9 个字符\n"},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE puts the fixture name on any failure, so a mismatch among the five cases can be
    // told apart.
    SCOPED_TRACE(c.file);
    RunResult run = Leafcast({Fixture(c.file)});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(ScriptRunnerTest, IncludesComeFromTheScriptsFolderAndGbkFilesAreRead) {
  RunResult run = Leafcast({Fixture("include.dst")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "from the unit\n");
  run = Leafcast({Fixture("gbk.dst")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "中文\n");
}

TEST(ScriptRunnerTest, BadCommandLinesFail) {
  EXPECT_EQ(Leafcast({Fixture("missing.dst")}).exit_code, 1);
  // A name with no value after it leaves the pairs uneven; like a missing file or no script at
  // all, it ends with exit code 1.
  EXPECT_EQ(Leafcast({Fixture("hello.dst"), "name"}).exit_code, 1);
  EXPECT_EQ(Leafcast({}).exit_code, 1);
}

}  // namespace
