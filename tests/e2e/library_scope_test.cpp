// isset, funexists and funcall look names up in the script that calls them,
// run through `leafcast script`.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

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

RunResult RunFixture(const std::string& name) {
  std::string command = Quoted(LEAFCAST_BINARY) + " script " +
                        Quoted(std::string(LEAFCAST_TEST_DATA) + "/library_scope/" + name) +
                        " 2>/dev/null";
  RunResult run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(LibraryScopeTest, NamesAreFoundInTheCallingScriptAndTheGlobalUnit) {
  RunResult run = RunFixture("scope.dst");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            // A library function is visible but not declared in script code.
            "split true false\n"
            "pair true true\n"
            "PAIR true true\n"
            "nothing false false\n"
            "declared true false\n"
            "thread true false\n"
            "const true false\n"
            // An omitted P2 arrives as its own default '', not as y's 7.
            "a||string\n"
            // Past the fifth, a parameter keeps its declared default.
            "xown\n"
            "ABC\n"
            // Undeclared, a host function, a procedure that throws: 0, and on.
            "0\n"
            "0\n"
            "0\n"
            // The list the procedure grew comes back into the caller's variable.
            "2 1,5\n"
            "after\n");
}

TEST(LibraryScopeTest, PascalScriptsSeeTheirOwnRoutines) {
  RunResult run = RunFixture("scope.pas");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "True\nTrue\nFalse\n42\n21\n");
}

}  // namespace
