/*
 * Runs each program in a language's folder under tests/data/differential through the script
 * command and compares its merged output line by line with the .expected file beside it.
 * CheckLanguage picks the programs by extension and sorts them for a stable order. It fails if the
 * folder has no programs or an expected file is empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/leafcast_process.h"
#include "support/file_contents.h"

namespace {

namespace fs = std::filesystem;

// Programs in tests/data/differential/<language>/ print, through the engine,
// what the real compiler's build of the same source printed (NAME.expected;
// tools/regen-differential.sh makes it with fpc, g++ or gbs3).
const fs::path kData = fs::path(LEAFCAST_TEST_DATA) / "differential";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline, and a final line that lacks one still counts.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using leafcast::testing::ReadBytes;

void CheckLanguage(const std::string& folder, const std::string& extension) {
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(kData / folder))
    if (entry.path().extension() == extension) programs.push_back(entry.path());
  std::sort(programs.begin(), programs.end());
  ASSERT_FALSE(programs.empty()) << folder;
  for (const auto& program : programs) {
    SCOPED_TRACE(program.string());
    fs::path expected_file = program;
    expected_file.replace_extension(".expected");
    std::vector<std::string> expected = Lines(ReadBytes(expected_file));
    ASSERT_FALSE(expected.empty()) << "no expected output";
    auto run = leafcast::e2e::RunLeafcast({"script", program.string()},
                                          leafcast::e2e::ErrorOutput::kMerged);
    EXPECT_EQ(run.exit_code, 0) << run.out;
    std::vector<std::string> got = Lines(run.out);
    // Looping to the longer list, with <nothing> filling the gap, reports missing and extra lines
    // as mismatches, numbered from 1.
    for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
      std::string want = i < expected.size() ? expected[i] : "<nothing>";
      std::string have = i < got.size() ? got[i] : "<nothing>";
      EXPECT_EQ(have, want) << "line " << i + 1;
    }
  }
}

TEST(Differential, PascalProgramsPrintWhatFreePascalPrints) { CheckLanguage("pascal", ".pas"); }

TEST(Differential, CProgramsPrintWhatGccPrints) { CheckLanguage("c", ".c"); }

TEST(Differential, BasicProgramsPrintWhatVbPrints) { CheckLanguage("basic", ".bas"); }

}  // namespace
