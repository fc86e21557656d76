/*
 * Drives `leafcast script` and `leafcast encrypt` against a fresh temporary home folder, checking
 * standard output, exit codes, the debug log and encrypted copies. The fixture's Leafcast puts
 * --home and that folder ahead of every command, so files the program writes, such as debug.log,
 * land where Read finds them. Write creates a file under the home, making its parent folders
 * first, and returns the path for use as an argument.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/leafcast_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using leafcast::e2e::RunResult;

const fs::path kData = fs::path(LEAFCAST_TEST_DATA) / "threads";

class ScriptThreadCommandTest : public ::testing::Test {
 protected:
  // Runs `leafcast --home HOME ARGS...`.
  RunResult Leafcast(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--home", home_.string()};
    all.insert(all.end(), args.begin(), args.end());
    return leafcast::e2e::RunLeafcast(all);
  }

  fs::path Write(const std::string& name, const std::string& text) {
    fs::path file = home_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  std::string Read(const fs::path& file) { return leafcast::testing::ReadBytes(file); }

  const leafcast::testing::TempFolder temp_{
      leafcast::testing::TempFolder::ProgramFolder::kUnchanged};
  // Members are built in declaration order, so home_ can take its value from temp_, which is
  // declared first.
  const fs::path home_ = temp_.path();
};

TEST_F(ScriptThreadCommandTest, LogLinesReachStandardOutputAndDebugLog) {
  RunResult run = Leafcast({"script", (kData / "job.dst").string()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "中文0\n中文1\njob 0\n");
  // In the log every line ends in CR LF rather than LF, and the text before the digits is stored
  // as different bytes from the UTF-8 on standard output.
  EXPECT_EQ(Read(home_ / "debug.log"),
            "\xD6\xD0\xCE\xC4"
            "0\r\n\xD6\xD0\xCE\xC4"
            "1\r\njob 0\r\n");
}

TEST_F(ScriptThreadCommandTest, DialogsAnswerByDefaultAndStopEndsTheScript) {
  fs::path file = Write("talk.dst",
                        "lg(alert('question', 0, 4)); lg(alert('x', 1)); lg(input('T', 'P', 'd'));"
                        "stop('bye'); lg('never');");
  RunResult run = Leafcast({"script", file.string()});
  EXPECT_EQ(run.exit_code, 0);
  // Each alert prints its text and lg prints the answer: 6 for the first call, 1 for the second;
  // input answers its default 'd', and stop prints 'bye' and ends the run with code 0, so 'never'
  // is not printed.
  EXPECT_EQ(run.out, "question\n6\nx\n1\nd\nbye\n");
}

TEST_F(ScriptThreadCommandTest, AMissingUnitEndsWithItsLogLine) {
  RunResult run = Leafcast({"script", (kData / "missing_unit.dst").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "no_such_unit.dst：单元不存在！请检查\n");
}

TEST_F(ScriptThreadCommandTest, EncryptedScriptsRunLikeTheirSources) {
  Write("src/job.dst", Read(kData / "job.dst"));
  Write("src/deeper/job.dst", "lg('deeper');");
  Write("src/notes.txt", "not a script");
  RunResult made = Leafcast({"encrypt", (home_ / "src").string(), (home_ / "out").string()});
  EXPECT_EQ(made.exit_code, 0);
  // Only .dst files are carried over, nested folders included; the encrypted job differs byte for
  // byte from its source yet prints the same output.
  EXPECT_FALSE(fs::exists(home_ / "out/notes.txt"));
  EXPECT_NE(Read(home_ / "out/job.dst"), Read(home_ / "src/job.dst"));
  RunResult original = Leafcast({"script", (home_ / "src/job.dst").string()});
  RunResult protected_run = Leafcast({"script", (home_ / "out/job.dst").string()});
  EXPECT_EQ(protected_run.exit_code, 0);
  EXPECT_EQ(protected_run.out, original.out);
  EXPECT_EQ(Leafcast({"script", (home_ / "out/deeper/job.dst").string()}).out, "deeper\n");

  // A source folder that does not exist, or no output folder argument, ends encrypt with exit code
  // 1.
  EXPECT_EQ(Leafcast({"encrypt", (home_ / "nothing").string(), (home_ / "o2").string()}).exit_code,
            1);
  EXPECT_EQ(Leafcast({"encrypt", (home_ / "src").string()}).exit_code, 1);
}

}  // namespace
