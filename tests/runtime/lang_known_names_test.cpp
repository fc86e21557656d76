#include <gtest/gtest.h>

#include <map>

#include "runtime/fs_script.h"
#include "runtime/lang/standard_front_ends.h"
#include "runtime/lang_test_host.h"

namespace leafcast {
namespace {

using lang::Translation;

std::string Error(const TfsScript& s) {
  return TextToUtf8(s.ErrorUnit()) + "|" + TextToUtf8(s.ErrorPos()) + "|" +
         TextToUtf8(s.ErrorMsg());
}

// A name that neither the script, its units nor the host define is a compile
// error at its line, not a failure at run time that a handler can swallow.
TEST(LangKnownNames, UnknownNamesAreCompileErrorsAtTheirLine) {
  using Translate = Translation (*)(TextView, const lang::HostSignatures&);
  struct Case {
    Translate translate;
    const char* source;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {lang::TranslatePascal, "var n: Integer;\nbegin\n  n := 1;\n  lgg(n);\nend.", 4,
       "Identifier not found \"lgg\""},
      {lang::TranslatePascal, "var total: Integer;\nbegin\n  lg(totl + 1);\nend.", 3,
       "Identifier not found \"totl\""},
      {lang::TranslatePascal, "begin\n  count := 1;\nend.", 2, "Identifier not found \"count\""},
      {lang::TranslatePascal,
       "begin\n  try\n    lg(Sucess(1));\n  except\n    on E: Exception do lg('caught');\n  "
       "end;\nend.",
       3, "Identifier not found \"Sucess\""},
      {lang::TranslatePascal,
       "function Twice(n: Integer): Integer;\nbegin\n  Result := n * 2;\nend;\nbegin\n"
       "  lg(Twice(1) + Twise(2));\nend.",
       6, "Identifier not found \"Twise\""},
      {lang::TranslateC, "int total = 0;\nvoid f() {\n  totl = 2;\n}", 3,
       "Identifier not found \"totl\""},
      {lang::TranslateC, "int main() {\n  prnt(1);\n  return 0;\n}", 2,
       "Identifier not found \"prnt\""},
      {lang::TranslateBasic, "Dim n\nn = 1\nShw n", 3, "Identifier not found \"Shw\""},
      {lang::TranslateBasic, "Dim n\nn = Twise(2)", 2, "Identifier not found \"Twise\""},
  };
  lang::TestHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Translation t = c.translate(T(c.source), host);
    ASSERT_FALSE(t.ok);
    EXPECT_EQ(TextToUtf8(t.error), c.message);
    EXPECT_EQ(t.line, c.line);
    // While names from outside cannot all be known, they wait for run time.
    lang::TestHost open_host;
    open_host.knows_all = false;
    EXPECT_TRUE(c.translate(T(c.source), open_host).ok);
  }
}

class KnownNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddHost(script, log);
    script.OnGetUnit = [this](TfsScript&, const Text& name, Text& text) {
      auto it = units.find(TextToUtf8(name));
      if (it == units.end()) return false;
      text = T(it->second);
      return true;
    };
  }

  static void AddHost(TfsScript& s, std::vector<Text>& out) {
    s.AddMethod(u"procedure lg(const msg:variant='');",
                [&out](void*, const Text&, const Text&, TfsMethodCall& call) {
                  out.push_back(VariantToText(call.GetVParam(0)));
                  return Variant();
                });
    s.AddVariable(u"_ThreadName", u"string", Variant(Text(u"t1")));
    s.AddConst(u"MaxRows", u"integer", Variant(int32_t{7}));
  }

  std::string Run(const char* source) {
    log.clear();
    script.Lines = T(source);
    if (!script.Compile()) return Error(script);
    if (script.Execute() != TfsRunResult::kDone) return Error(script);
    std::string out;
    for (const auto& line : log) out += TextToUtf8(line) + ";";
    return out;
  }

  TfsScript script;
  std::vector<Text> log;
  std::map<std::string, std::string> units;
};

// Host functions, variables and constants, and the declarations of used
// units are known; a misspelling of any of them is not.
TEST_F(KnownNamesTest, HostNamesAndUnitDeclarationsAreKnown) {
  units["lib.pas"] =
      "#language Pascal\nvar Calls: Integer;\n"
      "procedure AddTo(var slot: Integer; n: Integer);\nbegin\n  slot := slot + n;\n"
      "  Calls := Calls + 1;\nend;\nfunction Half(n: Integer): Integer;\nbegin\n"
      "  Result := n div 2;\nend;\n";
  units["lib.js"] = "#language js\nfunction jsTwice(x) { return x * 2; }";
  const char* program =
      "#language Pascal\nuses 'lib.pas', 'lib.js';\nvar n: Integer;\nbegin\n  n := Half(9);\n"
      "  AddTo(n, MaxRows);\n  lg(n);\n  lg(Calls);\n  lg(_ThreadName);\n  lg(jsTwice(n));\n"
      "end.";
  EXPECT_EQ(Run(program), "11;1;t1;22;");
  units.erase("lib.js");
  EXPECT_EQ(Run("#language Pascal\nuses 'lib.pas';\nvar n: Integer;\nbegin\n  n := 1;\n"
                "  AddTo(n, MaxRow);\nend."),
            "|6:12|Identifier not found \"MaxRow\"");
  EXPECT_EQ(Run("#language Pascal\nuses 'lib.pas';\nbegin\n  lg(Halve(4));\nend."),
            "|4:6|Identifier not found \"Halve\"");
  // A misspelt name in a unit is the unit's error.
  units["bad.pas"] = "#language Pascal\nprocedure P;\nbegin\n  lg(Cals);\nend;\n";
  EXPECT_EQ(Run("#language Pascal\nuses 'bad.pas';\nbegin\n  P;\nend."),
            "bad.pas|4:6|Identifier not found \"Cals\"");
  // Basic: a unit's Sub takes its ByRef parameter by reference; an unknown
  // routine is refused, an undeclared variable is allowed as in VB.
  units["lib.bas"] =
      "#language Basic\nSub Grow(ByRef n, by)\n  n = n + by\nEnd Sub\n"
      "Function Twice(n As Integer) As Integer\n  Twice = n * 2\nEnd Function\n";
  EXPECT_EQ(Run("#language Basic\n#include \"lib.bas\"\nDim n As Integer\nn = 1\nGrow n, 2\n"
                "lg n\nlg Twice(n) / 4\nfresh = 5\nlg fresh"),
            "3;1.5;5;");
  EXPECT_EQ(Run("#language Basic\n#include \"lib.bas\"\nDim n\nGrw n, 2"),
            "|4:1|Identifier not found \"Grw\"");
  // C: a unit's int function divides as int, its reference parameter is one.
  units["lib.h"] = "int half(int n) { return n / 2; }\nvoid bump(int& slot) { slot++; }\n";
  EXPECT_EQ(Run("#language C\n#include \"lib.h\"\nint n = 7;\nbump(n);\nlg(half(n) / 3);\n"
                "lg(n);"),
            "1;8;");
}

// The global unit's declarations are known to the scripts under it.
TEST(LangKnownNamesGlobal, NamesOfTheGlobalUnitAreKnown) {
  std::vector<Text> global_log, log;
  TfsScript global;
  global.IsGlobalUnit = true;
  global.Lines = u"var siteName = 'demo';\nfunction helper(a) { return a + '!'; }\n";
  ASSERT_EQ(global.Execute(), TfsRunResult::kDone) << Error(global);
  TfsScript child;
  child.AddMethod(u"procedure lg(const msg:variant='');",
                  [&log](void*, const Text&, const Text&, TfsMethodCall& call) {
                    log.push_back(VariantToText(call.GetVParam(0)));
                    return Variant();
                  });
  child.SetParent(&global);
  child.Lines = u"#language Pascal\nbegin\n  lg(helper(siteName));\nend.";
  ASSERT_EQ(child.Execute(), TfsRunResult::kDone) << Error(child);
  EXPECT_EQ(log, (std::vector<Text>{u"demo!"}));
  child.Lines = u"#language Pascal\nbegin\n  lg(helpr(siteName));\nend.";
  EXPECT_FALSE(child.Compile());
  EXPECT_EQ(Error(child), "|3:6|Identifier not found \"helpr\"");
}

}  // namespace
}  // namespace leafcast
