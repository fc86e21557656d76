/*
 * Checks how TfsScript compiles units named by #include lines, how it reports errors inside them,
 * how it picks a script language, and how a global unit shares its declarations with child
 * scripts. UnitsTest gives every test its own script with an lg method that appends to a shared
 * log, and an OnGetUnit handler that serves unit text from the units map by exact name. Run puts
 * the source in Lines, compiles it, and executes only if compiling succeeded. The global unit test
 * builds its scripts by hand and does not use the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "runtime/fs_script.h"
#include "support/temp_folder.h"

namespace leafcast {
namespace {

// Declares lg with one optional variant parameter and appends its text form to `log`, which is
// captured by reference and so must outlive the script. The method returns an empty Variant.
void AddLog(TfsScript& script, std::vector<Text>& log) {
  script.AddMethod(u"procedure lg(const msg:variant='');",
                   [&log](void*, const Text&, const Text&, TfsMethodCall& call) {
                     log.push_back(VariantToText(call.GetVParam(0)));
                     return Variant();
                   });
}

// Formats an error as unit|position|message. The unit part is empty for errors in the main text,
// and the position reads line:column, for example "3:1".
std::string Error(const TfsScript& s) {
  return TextToUtf8(s.ErrorUnit()) + "|" + TextToUtf8(s.ErrorPos()) + "|" +
         TextToUtf8(s.ErrorMsg());
}

class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddLog(script, log);
    // Returning false means the unit is unknown, which the script reports as "unit ... not found".
    // A unit is looked up by its exact name, so "base.dst" and "./base.dst" would be different
    // keys.
    script.OnGetUnit = [this](TfsScript&, const Text& name, Text& text) {
      auto it = units.find(TextToUtf8(name));
      if (it == units.end()) return false;
      text = T(it->second);
      return true;
    };
  }

  // The same script object and the same log are reused by every Run in a test. A failed Compile
  // returns kError before anything executes, so no lg line from that source reaches the log.
  TfsRunResult Run(const char* source) {
    script.Lines = T(source);
    if (!script.Compile()) return TfsRunResult::kError;
    return script.Execute();
  }

  TfsScript script;
  std::vector<Text> log;
  std::map<std::string, std::string> units;
};

// unit.dst includes base.dst, and the main text includes both, once in each quote style. "base
// loaded" appears only once, and twice(1) = (1 + 1) * 2 = 4.
TEST_F(UnitsTest, IncludedUnitsAreCompiledIntoTheScriptOnce) {
  units["unit.dst"] = "#include \"base.dst\"\nfunction twice(x) { return base(x) * 2; }";
  units["base.dst"] = "function base(x) { return x + 1; }\nlg('base loaded');";
  ASSERT_EQ(Run("#include \"unit.dst\"\n#include 'base.dst'\nlg(twice(1));"), TfsRunResult::kDone)
      << Error(script);
  EXPECT_EQ(log, (std::vector<Text>{u"base loaded", u"4"}));
  // Lines of the main text stay exact after include lines.
  EXPECT_EQ(Run("#include \"unit.dst\"\n\nnull.x;"), TfsRunResult::kError);
  EXPECT_EQ(Error(script), "|3:1|null has no properties");
}

// A syntax error in bad.dst is charged to that unit. In throws.dst the failing statement is
// indented two spaces, hence 2:3. For the missing unit the line "  #include " takes 11 columns, so
// column 12 is the opening quote of the name.
TEST_F(UnitsTest, ErrorsInsideAUnitNameTheUnit) {
  units["bad.dst"] = "function ok() {}\nfunction broken( {\n";
  units["throws.dst"] = "function thrower() {\n  null.y;\n}";
  EXPECT_EQ(Run("lg(1);\n#include \"bad.dst\""), TfsRunResult::kError);
  EXPECT_EQ(script.ErrorUnit(), u"bad.dst");
  EXPECT_FALSE(script.ErrorPos().empty());
  EXPECT_EQ(Run("#include \"throws.dst\"\nthrower();"), TfsRunResult::kError);
  EXPECT_EQ(Error(script), "throws.dst|2:3|null has no properties");
  EXPECT_EQ(Run("\n  #include \"missing.dst\""), TfsRunResult::kError);
  EXPECT_EQ(Error(script), "|2:12|unit \"missing.dst\" not found");
  // lg(1) never ran because compiling the whole text failed before execution started.
  EXPECT_TRUE(log.empty());
}

// Without OnGetUnit the folders in IncludePath are searched in order. The first folder does not
// exist and is passed over, and the unit file is read as UTF-8.
TEST_F(UnitsTest, IncludePathFindsUnitsWithoutAHandler) {
  const testing::TempFolder dir(testing::TempFolder::ProgramFolder::kUnchanged);
  std::ofstream(dir / "lib.dst") << "function fromlib() { return '\xE4\xB8\xAD'; }";
  script.OnGetUnit = nullptr;
  script.IncludePath = {u"/nonexistent", Utf8ToText(dir.path().string())};
  ASSERT_EQ(Run("#include \"lib.dst\"\nlg(fromlib());"), TfsRunResult::kDone) << Error(script);
  EXPECT_EQ(log, (std::vector<Text>{T("中")}));
}

// A "#language" line is read from the first line. A name that is not available fails at 1:1, and
// an unknown SyntaxType also fails with a message that names it.
TEST_F(UnitsTest, LanguagesComeFromTheFirstLineOrSyntaxType) {
  EXPECT_EQ(Run("#language Cobol\nDISPLAY 'x'."), TfsRunResult::kError);
  EXPECT_EQ(Error(script), "|1:1|the script language \"Cobol\" is not available");
  script.SyntaxType = u"Fortran";
  EXPECT_EQ(Run("lg(1);"), TfsRunResult::kError);
  EXPECT_NE(script.ErrorMsg().find(u"Fortran"), Text::npos);
  // "#language js" overrides the type; any case.
  ASSERT_EQ(Run("#LANGUAGE JS\nlg('js');"), TfsRunResult::kDone) << Error(script);
  EXPECT_EQ(log, (std::vector<Text>{u"js"}));
}

// The global unit executes once, and each child joined with SetParent then sees its declarations
// without running its top level again. helper('h') gives 'h' + 'c1!' because the top level
// appended '!' to cfg, and K + q = 5 + 8 = 13.
TEST(GlobalUnitTest, DeclarationsAreSeenByEveryChildAndTopLevelCodeRunsOnce) {
  std::vector<Text> parent_log;
  TfsScript global;
  global.IsGlobalUnit = true;
  AddLog(global, parent_log);
  // The handler gets the name as the caller wrote it, so SHARED() yields "SHARED:d" with the
  // default argument. maxint resolves to MAXINT, so host names are looked up without regard to
  // case.
  global.AddMethod(u"function shared(a:string='d'):string",
                   [](void*, const Text&, const Text& name, TfsMethodCall& call) {
                     return Variant(name + u":" + VariantToText(call.GetVParam(0)));
                   });
  global.AddConst(u"MAXINT", u"Integer", Variant(int32_t{2147483647}));
  global.Lines =
      u"var cfg = 'c' + 1, [p, q] = [7, 8];\n"
      u"let list = [1, 2];\n"
      u"const K = 5;\n"
      u"var make = function() { return 'made'; };\n"
      u"function helper(a) { return a + cfg; }\n"
      u"class Pt { constructor(x) { this.x = x; } }\n"
      u"var zh = '\u4e2d\u6587'; function zhf() { return zh; }\n"
      u"lg('top');\n"
      u"cfg = cfg + '!';\n";
  ASSERT_EQ(global.Execute(), TfsRunResult::kDone) << Error(global);
  EXPECT_EQ(parent_log, (std::vector<Text>{u"top"}));

  const Text child_source =
      u"lg(helper('h')); lg(K + q); lg(list.length); lg(make()); lg(new Pt(3).x);"
      u"lg(SHARED()); lg(maxint); list.push(3); lg(list.length); lg(zhf());";
  const std::vector<Text> expected{u"hc1!",     u"13",         u"2", u"made",  u"3",
                                   u"SHARED:d", u"2147483647", u"3", T("中文")};
  // Each child is a new script with its own log. Find(u"HELPER") must locate the global's script
  // function under a different case.
  auto run_child = [&](std::vector<Text>& log) {
    TfsScript child;
    AddLog(child, log);
    child.SetParent(&global);
    child.Lines = child_source;
    if (child.Execute() != TfsRunResult::kDone) log.push_back(u"error " + child.ErrorMsg());
    auto found = child.Find(u"HELPER");
    if (!found || !found->IsScriptProc()) log.push_back(u"helper not found");
  };
  std::vector<Text> same_thread, other_thread;
  run_child(same_thread);
  // The same child runs on another std::thread to check that the global's declarations are
  // reachable from there with the same results.
  std::thread([&] { run_child(other_thread); }).join();
  EXPECT_EQ(same_thread, expected);
  EXPECT_EQ(other_thread, expected);
  EXPECT_EQ(parent_log, (std::vector<Text>{u"top"}));  // the top level ran only once
  // A child changes only its own copy.
  EXPECT_EQ(global.GetVariables(u"list"), Variant(VariantArray{int32_t{1}, int32_t{2}}));
  EXPECT_THROW(global.SetParent(&global), std::invalid_argument);
}

}  // namespace
}  // namespace leafcast
