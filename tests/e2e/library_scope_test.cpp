// isset, funexists and funcall look names up in the script that calls them,
// run through `leafcast script`.

#include <gtest/gtest.h>

#include <string>

#include "e2e/leafcast_process.h"

namespace {

using leafcast::e2e::RunResult;

RunResult RunFixture(const std::string& name) {
  return leafcast::e2e::RunLeafcast(
      {"script", std::string(LEAFCAST_TEST_DATA) + "/library_scope/" + name});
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

// The procedure's reference parameters come back into the variables passed
// as P1 to P5; its value parameters do not.
TEST(LibraryScopeTest, FuncallChangesTheVariablesPassedByReference) {
  for (const char* name : {"byref.pas", "byref.bas", "byref.c"}) {
    SCOPED_TRACE(name);
    RunResult run = RunFixture(name);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "42 2\n[a]! [a]\n[]\n");
  }
}

}  // namespace
