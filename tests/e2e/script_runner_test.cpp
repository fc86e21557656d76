#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct RunResult {
  int exit_code = -1;
  std::string out;
};

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Fixture(const std::string& name) {
  return std::string(LEAFCAST_TEST_DATA) + "/scripts/" + name;
}

// Runs `leafcast script ARGS...` and collects standard output.
RunResult Leafcast(const std::vector<std::string>& args) {
  std::string command = Quoted(LEAFCAST_BINARY) + " script";
  for (const auto& a : args) command += " " + Quoted(a);
  RunResult run;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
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
      {"runtime_error.dst", "before\nReferenceError: undefinedFunction is not defined\n"},
      {"recursion.dst", "InternalError: too much recursion\n"},
      {"throw.dst", "uncaught exception: thrown text\n"},
      {"include_broken.dst",
       "include_broken - unit_broken.dst:expected expression, got ';', 在第 2 行,第 9 个字符\n"},
  };
  for (const auto& c : cases) {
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
  EXPECT_EQ(Leafcast({Fixture("hello.dst"), "name"}).exit_code, 1);
  EXPECT_EQ(Leafcast({}).exit_code, 1);
}

}  // namespace
