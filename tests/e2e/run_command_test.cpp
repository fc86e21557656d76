/*
 * Runs the `run` subcommand against temporary home folders that hold page scripts under app/. A
 * do_find.dst find script adds twelve rows. When --start all is given, a down_<site>.dst script
 * runs for each row. The tests check the printed row listing, the run/wait states showing that at
 * most ten tasks start at once, the closing "N of 12 tasks over" line, and the exit codes: 0, 1
 * and 2 for bad usage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/leafcast_process.h"
#include "support/temp_folder.h"

namespace {

using leafcast::e2e::RunResult;
using leafcast::testing::TempFolder;

// `leafcast --home HOME run ARGS...` with standard output on a pipe.
RunResult LeafcastRun(const TempFolder& home, std::vector<std::string> args) {
  // Prepends the global option and the subcommand; standard error is dropped, so only standard
  // output is compared.
  args.insert(args.begin(), {"--home", home.path().string(), "run"});
  return leafcast::e2e::RunLeafcast(args);
}

// Logs q, adds rows Book 0 to Book 11 whose site is the script's `site` variable, and returns a
// pair that is printed as "found 12".
const char kFind[] =
    "lg('searching for ' + q);\n"
    "for (var i = 0; i < 12; i++) AddList('', 'Book ' + i, 'desc', 'http://x/' + i, site);\n"
    "_return = ['found', 12];\n";

TEST(RunCommandTest, ListsTheRowsAPageScriptAdds) {
  TempFolder home;
  home.Write("app/do_find.dst", kFind);
  RunResult run = LeafcastRun(home, {"find", "q||novels||site||demo"});
  EXPECT_EQ(run.exit_code, 0);
  // Compares everything before row [1], then spot-checks the last row, so the middle rows need not
  // be spelled out.
  EXPECT_EQ(run.out.substr(0, run.out.find("  [1]")),
            "searching for novels\n[task 1 over] found 12\n12 rows\n"
            "  [0] Book 0  http://x/0  (demo)\n");
  EXPECT_NE(run.out.find("  [11] Book 11  http://x/11  (demo)\n"), std::string::npos);
}

TEST(RunCommandTest, StartAllRunsEveryRowUnderTheLimitAndExitsZeroWhenAllAreOver) {
  TempFolder home;
  home.Write("app/do_find.dst", kFind);
  home.Write("app/down_demo.dst", "lg('downloading ' + _TITLE); sleep(200);\n");
  // The parameters start with |-;-| and use ';' in place of '||'; they must still give q and
  // site=demo, or no download would run.
  RunResult run = LeafcastRun(home, {"find", "|-;-|q;x;site;demo", "--start", "all"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  // Ten start at once, two wait; every row reaches "over".
  for (int i = 0; i < 10; ++i) {
    EXPECT_NE(run.out.find("[" + std::to_string(i) + "] Book " + std::to_string(i) + ": run\n"),
              std::string::npos);
  }
  EXPECT_NE(run.out.find("[10] Book 10: wait\n"), std::string::npos);
  EXPECT_NE(run.out.find("[11] Book 11: wait\n"), std::string::npos);
  for (int i = 0; i < 12; ++i) {
    EXPECT_NE(run.out.find("[" + std::to_string(i) + "] Book " + std::to_string(i) + ": over\n"),
              std::string::npos);
  }
  // Log lines from a row's download script are prefixed with its title and URL.
  EXPECT_NE(run.out.find("[Book 3:(http://x/3)] downloading Book 3\n"), std::string::npos);
  EXPECT_TRUE(run.out.ends_with("12 of 12 tasks over\n"));
}

TEST(RunCommandTest, ExitsOneWhenARowDoesNotEndOver) {
  TempFolder home;
  home.Write("app/do_find.dst", kFind);
  // A task that fails has still ended by itself: "over", its error logged.
  home.Write("app/down_demo.dst", "if (_TITLE == 'Book 4') throw new Error('broken'); \n");
  RunResult failed = LeafcastRun(home, {"find", "q||x||site||demo", "--start", "all"});
  // An error thrown by the download script still counts the task as over, so the exit code stays
  // 0.
  EXPECT_EQ(failed.exit_code, 0);
  EXPECT_NE(failed.out.find("[Book 4:(http://x/4)] broken\n"), std::string::npos);
  EXPECT_TRUE(failed.out.ends_with("12 of 12 tasks over\n"));

  // No download script for the rows' site.
  RunResult missing = LeafcastRun(home, {"find", "q||x||site||nosuch", "--start", "all"});
  // With site nosuch there is no down_nosuch.dst, so no row reaches over and the exit code is 1.
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(missing.out.ends_with("0 of 12 tasks over\n"));
}

TEST(RunCommandTest, AMissingScriptAndBadUsage) {
  TempFolder home;
  // A missing find script still prints its task line and an empty list but exits 1.
  RunResult missing = LeafcastRun(home, {"nothere"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.out.find("[task 1 over]"), std::string::npos);
  EXPECT_NE(missing.out.find("0 rows\n"), std::string::npos);
  // Usage errors exit 2: no arguments, an unknown --start value, and an extra positional argument.
  EXPECT_EQ(LeafcastRun(home, {}).exit_code, 2);
  EXPECT_EQ(LeafcastRun(home, {"find", "--start", "some"}).exit_code, 2);
  EXPECT_EQ(LeafcastRun(home, {"find", "p", "extra"}).exit_code, 2);
}

}  // namespace
