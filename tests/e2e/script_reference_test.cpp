#include <gtest/gtest.h>

#include <string>

#include "leafcast_process.h"
#include "support/file_contents.h"

namespace leafcast::e2e {
namespace {

using testing::ReadBytes;

// The committed reference is exactly what the registration tables give today,
// and every built-in has its example.
TEST(ScriptReference, MatchesTheRegisteredBuiltins) {
  const RunResult guide = RunLeafcast({"guide"}, ErrorOutput::kMerged);
  EXPECT_EQ(guide.exit_code, 0) << guide.out.substr(guide.out.rfind("#") + 1);
  const std::string committed = ReadBytes(LEAFCAST_TEST_DATA "/../../docs/script-reference.md");
  EXPECT_EQ(guide.out, committed)
      << "docs/script-reference.md is out of date: run "
         "`leafcast guide > docs/script-reference.md` and add examples for new built-ins in "
         "src/cli/builtin_examples.cpp";
  for (const char* name : {"**lg**", "**split**", "**AddList**", "**html2txt**"}) {
    EXPECT_NE(guide.out.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace leafcast::e2e
