/*
 * Runs script files through `leafcast script` and checks what they print and their exit codes.
 * Standard error is merged into the captured output, so error messages can be compared too. The
 * first test checks that each fixture program prints the same lines in all four language variants,
 * matching one shared .out file. The fixture class writes small scripts into a temporary folder.
 * It checks that syntax errors give the file stem, the message and the position, and that checked
 * run-time operations end the script with exit code 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/leafcast_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using ScriptRun = leafcast::e2e::RunResult;

// Standard error is merged so that the error tests below can find syntax and run-time messages in
// `out`.
ScriptRun RunScript(const fs::path& file) {
  return leafcast::e2e::RunLeafcast({"script", file.string()}, leafcast::e2e::ErrorOutput::kMerged);
}

using leafcast::testing::ReadBytes;

// LEAFCAST_TEST_DATA comes from the build; each program here has a .out file plus one source per
// extension.
const fs::path kData = fs::path(LEAFCAST_TEST_DATA) / "languages";

// Every program exists as a JS original and its Pascal, Basic and C twins;
// all four must print the expected lines.
TEST(Languages, EveryProgramPrintsTheSameLinesInAllFourLanguages) {
  const char* programs[] = {"basics", "params", "arrays", "exceptions", "strings", "units"};
  const char* extensions[] = {"js", "pas", "bas", "c"};
  for (const char* program : programs) {
    std::string expected = ReadBytes(kData / (std::string(program) + ".out"));
    // An empty expectation would let a run that prints nothing pass, so the whole test stops
    // instead.
    ASSERT_FALSE(expected.empty()) << program;
    for (const char* ext : extensions) {
      fs::path file = kData / (std::string(program) + "." + ext);
      // With 6 programs times 4 extensions, 24 runs share these assertions; the trace names the
      // file that failed.
      SCOPED_TRACE(file.string());
      ScriptRun run = RunScript(file);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.out, expected);
    }
  }
}

class LanguagesTemp : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path file = dir_ / name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is handed to leafcast.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  const leafcast::testing::TempFolder temp_{
      leafcast::testing::TempFolder::ProgramFolder::kUnchanged};
  // Members initialize in declaration order, so temp_ must stay above dir_ or dir_ would read an
  // unconstructed folder.
  const fs::path dir_ = temp_.path();
};

TEST_F(LanguagesTemp, SyntaxErrorsAreReportedAtTheSourcePosition) {
  struct Case {
    const char* file;
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"p1.pas", "#language Pascal\nbegin\n  lg(1)\n  lg(2);\nend.",
       "p1:';' expected, 在第 4 行,第 3 个字符\n"},
      {"p2.pas", "#language pascal\nvar s: string;\nbegin\n  s := 'open;\nend.",
       "p2:Unterminated string, 在第 4 行,第 8 个字符\n"},
      {"b1.bas", "#language Basic\nIf 1 Then\n  lg 1\nEnd Sub",
       "b1:'if' expected, 在第 4 行,第 5 个字符\n"},
      {"b2.bas", "#language BASIC\nFor i = 1 To\n  lg i\nNext",
       "b2:Expression expected, 在第 2 行,第 13 个字符\n"},
      {"c1.c", "#language C\nint a = ;\n", "c1:Expression expected, 在第 2 行,第 9 个字符\n"},
      {"c2.c", "#language c\nvoid f() {\n  lg(1);\n", "c2:'}' expected, 在第 4 行,第 1 个字符\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ScriptRun run = RunScript(Write(c.file, c.text));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, c.line);
  }
}

// Text indexing and integer division are checked, not left to read past the
// end or to produce Infinity.
TEST_F(LanguagesTemp, UncheckedOperationsEndTheScriptWithAnError) {
  struct Case {
    const char* file;
    const char* text;
    const char* message;
  };
  // In r4 the "\\" is Basic's backslash integer-division operator. r2 checks that writing through
  // an index is range-checked as well as reading.
  const Case cases[] = {
      {"r1.pas", "#language Pascal\nvar s: string;\nbegin\n  s := 'ab';\n  lg(s[5]);\nend.",
       "Range check error"},
      {"r2.c", "#language C\nstring s = \"ab\";\ns[0] = 'x';\n", "Range check error"},
      {"r3.pas", "#language Pascal\nvar n: Integer;\nbegin\n  n := 0;\n  lg(1 div n);\nend.",
       "Division by zero"},
      {"r4.bas", "#language Basic\nDim n\nn = 0\nlg 5 \\ n\n", "Division by zero"},
      {"r5.pas", "#language Pascal\nbegin\n  lg(StrToInt('x1'));\nend.",
       "'x1' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ScriptRun run = RunScript(Write(c.file, c.text));
    EXPECT_EQ(run.exit_code, 1);
    // The message is searched for rather than compared, because the output also carries the
    // error's place.
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    // If "undefined" appears, an unchecked operation yielded a value instead of raising an error.
    EXPECT_EQ(run.out.find("undefined"), std::string::npos) << run.out;
  }
}

}  // namespace
