#include <gtest/gtest.h>

#include <string>

#include "e2e/leafcast_process.h"
#include "support/temp_folder.h"

namespace {

// A run-time error names the file and the line where it was raised, in every
// language; errors raised inside the front-ends' helpers point at the script
// line that called them.
TEST(RunErrorPlace, TheScriptCommandPrintsFileAndLine) {
  struct Case {
    const char* file;
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"e.pas", "#language Pascal\nvar n: Integer;\nbegin\n  n := 0;\n  lg(10 div n);\nend.", 5,
       "Division by zero"},
      {"e.c", "#language C\nint f() {\n  string s = \"ab\";\n  return StrToInt(s);\n}\nlg(f());\n",
       4, "'ab' is not a valid integer value"},
      {"e.bas", "#language Basic\nDim a\na = 1\nlg Mid(\"x\", 0)\n", 4,
       "Invalid procedure call or argument"},
      {"e.js", "var a = 1;\n\nnull.x = 2;\n", 3, "null has no properties"},
      {"r.pas", "#language Pascal\nbegin\n  raise Exception.Create('mine');\nend.", 3, "mine"},
  };
  leafcast::testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    folder.Write(c.file, c.text);
    std::string path = (folder / c.file).string();
    auto run = leafcast::e2e::RunLeafcast({"script", path}, leafcast::e2e::ErrorOutput::kMerged);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(path + ":" + std::to_string(c.line) + ": run-time error"),
              std::string::npos)
        << run.out;
  }
}

}  // namespace
