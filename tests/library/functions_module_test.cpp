/*
 * Runs the function module's functions from script text and checks what the script sees: results,
 * byte-string handling, error messages, ini files and lookups of names. The fixture creates the
 * module against one global unit. Each Run call resets that unit's text and executes it, then runs
 * a fresh child script that collects out() values into one newline-joined string. A failure in
 * either stage comes back as prefixed text rather than failing the test, so each expectation
 * compares one string.
 */
#include "library/functions_module.h"

#include <gtest/gtest.h>

#include "runtime/fs_script.h"
#include "support/temp_folder.h"

namespace leafcast {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// The head list is positional: the count and the entries at fixed indexes pin both how many
// functions are registered and their order, so adding or reordering a head changes these values.
TEST(TFunctions, RegistersTheHeadsInOrder) {
  const std::vector<Text>& heads = TFunctions::Heads();
  ASSERT_EQ(heads.size(), 65u);
  EXPECT_EQ(heads.front(), u"function split(Source:string;SplitStr:string='||'):ArrayString");
  EXPECT_EQ(heads[15], u"function sqlquto(Sql:string);");
  EXPECT_EQ(heads[55], u"function TIMESTAMP(timezone:integer=-8):integer;");
  EXPECT_EQ(heads.back(), u"function  InArray(avar:variant;arr:array of const);");
}

// A global unit with the module and a script below it that reports through
// out(); each test runs one script text.
class ModuleScript : public ::testing::Test {
 protected:
  // Members are built in declaration order, so home_ exists before the engine is initialised and
  // the module registers itself into global_.
  ModuleScript() {
    InitScriptEngine();
    module_ = TFunctions::Create(global_);
  }

  // Runs the global unit's text first (its declarations become visible),
  // then the script; returns the out() lines joined by "\n", or the error.
  Text Run(const Text& script_text, const Text& global_text = u"") {
    global_.Lines = global_text;
    // A failing global text returns here with a 'global: ' prefix, and the script is not run.
    if (global_.Execute() != TfsRunResult::kDone) return u"global: " + global_.ErrorMsg();
    TfsScript script;
    // Parenting to global_ is what lets the script call the module's functions and see the names
    // the global text declared.
    script.SetParent(&global_);
    Text out;
    // Each out() call appends its argument's text form, with a newline before all but the first,
    // so no calls give an empty string.
    script.AddMethod(u"procedure out(v:variant);",
                     [&out](void*, const Text&, const Text&, TfsMethodCall& call) {
                       if (!out.empty()) out += u"\n";
                       out += VariantToText(call.GetVParam(0));
                       return Variant();
                     });
    script.Lines = script_text;
    if (script.Execute() != TfsRunResult::kDone) {
      return u"error: " + script.ErrorMsg() + u" at " + script.ErrorPos();
    }
    return out;
  }

  // Files that scripts write by relative name land in this folder, as the byte checks below read
  // them back from it.
  TempFolder home_;
  TfsScript global_;
  std::shared_ptr<TFunctions> module_;
};

TEST_F(ModuleScript, ConstantsAndGeneralFunctions) {
  EXPECT_EQ(Run(u"out(SplitStr); out(UseRegStr); out(MAXINT);"), u"||\n(reg)\n2147483647");
  // split with its default '||' gives three elements, so high is 2 and low is 0.
  EXPECT_EQ(Run(u"var a = split('a||b||c'); out(high(a)); out(low(a)); out(implode('-', a));"),
            u"2\n0\na-b-c");
  // The fourth argument false makes matching case-sensitive, so only the lowercase a's change; the
  // fifth false stops after the first match.
  EXPECT_EQ(Run(u"out(replace('aAa','a','x')); out(replace('aAa','a','x',false));"
                u"out(replace('aAa','a','x',true,false));"),
            u"xxx\nxAx\nxAa");
  // bytelength counts 2 bytes per UTF-16 unit, so 'abc' is 6; sqlquto escapes the quote with a
  // backslash and wraps the text in single quotes; rand(1) can only give 0.
  EXPECT_EQ(Run(u"out(bytelength('abc')); out(sqlquto(\"O'Neil\")); out(rand(1));"),
            u"6\n'O\\'Neil'\n0");
  EXPECT_EQ(Run(u"out(free(1)); out(selfile('a','b')); out(seldir('a'));"), u"0\n0\n0");
}

TEST_F(ModuleScript, ByteStringsStayBytesBetweenFunctions) {
  // urlencode encodes a utf8encode result as its UTF-8 bytes, but encodes plain text in GBK;
  // appending text to the byte string yields readable text again.
  EXPECT_EQ(Run(u"out(urlencode(utf8encode('\u4E2D'))); out(urlencode('\u4E2D'));"
                u"out(utf8encode('\u4E2D') + '!');"),
            T("%E4%B8%AD\n%D6%D0\n中!"));
  // savefile writes a byte string's bytes unchanged and plain text as GBK, as the two reads below
  // show.
  EXPECT_EQ(Run(u"savefile('u.txt', utf8encode('\u4E2D')); savefile('g.txt', '\u4E2D');"), u"");
  EXPECT_EQ(ReadBytes(home_ / "u.txt"), "\xE4\xB8\xAD");
  EXPECT_EQ(ReadBytes(home_ / "g.txt"), "\xD6\xD0");
  EXPECT_EQ(Run(u"out(gzdecode(gzencode('\u4E2D\u6587')));"), T("中文"));
}

TEST_F(ModuleScript, MatchingAndCutting) {
  EXPECT_EQ(Run(u"out(match('<a href=x.htm>Ch 1</a>', 'href=(*)>(*)</a>'));"
                u"out(getmidstr('<b>xyz', '<b>', '</b>', true));"
                u"out(cutstr('abcdef', 3, '...')); out(cutstr('x3yz', '3', 'z'));"),
            u"x.htm||Ch 1\nxy\nabc...\ny");
}

// Each failure becomes a catchable script error carrying a fixed message, which the script reads
// from e.message.
TEST_F(ModuleScript, ErrorsReachTheScriptWithTheirMessages) {
  EXPECT_EQ(Run(u"try { gzdecode('abc'); } catch (e) { out(e.message); }"), u"Data error");
  EXPECT_EQ(Run(u"try { urldecode('%'); } catch (e) { out(e.message); }"),
            u"Invalid hex digit in URL");
  EXPECT_EQ(Run(u"try { getfiletime('" + Utf8ToText(home_.path().string()) +
                u"', 3); } catch (e) { out(e.message); }"),
            u"Invalid argument to date encode");
  EXPECT_EQ(
      Run(u"try { createobject('Scripting.FileSystemObject'); } catch (e) { out(e.message); }"),
      u"Automation objects do not exist on this system, ProgID: "
      u"\"Scripting.FileSystemObject\"");
  EXPECT_EQ(Run(u"try { rand('x'); } catch (e) { out(e.message); }"),
            u"'x' is not a valid integer value");
  EXPECT_EQ(Run(u"try { implode('-', 'abc'); } catch (e) { out(e.message); }"),
            u"Variant is not an array");
  EXPECT_EQ(Run(u"try { replace('a', 'a', 'b', 'maybe'); } catch (e) { out(e.message); }"),
            u"'maybe' is not a valid boolean value");
}

// Section and key names match in any case, a missing key gives the supplied default, and the file
// is written under the conf subfolder with CRLF line ends.
TEST_F(ModuleScript, IniFilesUnderTheProgramFolder) {
  EXPECT_EQ(Run(u"saveini('conf/a.ini', 'Main', 'k', 'v'); out(readini('conf/a.ini','MAIN','K'));"
                u"out(readini('conf/a.ini','Main','none','dflt'));"),
            u"v\ndflt");
  EXPECT_EQ(ReadBytes(home_ / "conf" / "a.ini"), "[Main]\r\nk=v\r\n");
}

// IntSort sorts the script array in place; InArray compares case-sensitively, and text never
// equals an unrelated number.
TEST_F(ModuleScript, IntSortAndInArray) {
  EXPECT_EQ(Run(u"var a = [3, 1, 2]; IntSort(a); out(a.join(','));"
                u"out(InArray('b', ['a', 'b'])); out(InArray('B', ['a', 'b']));"
                u"out(InArray('x', [1, 2]));"),
            u"1,2,3\nTrue\nFalse\nFalse");
}

TEST_F(ModuleScript, NamesOfTheGlobalUnit) {
  const Text global =
      u"var twice = function(x, y) { return x + '|' + y; };\n"
      u"var boom = function() { throw new Error('bad'); };\n";
  // isset sees both module functions and global-unit variables, while funexists only finds
  // global-unit functions, in any case.
  EXPECT_EQ(Run(u"out(isset('split')); out(funexists('split')); out(isset('twice'));"
                u"out(funexists('TWICE')); out(isset('nothing')); out(funexists('nothing'));",
                global),
            u"True\nFalse\nTrue\nTrue\nFalse\nFalse");
  // funcall calls a global function by name, and a missing argument arrives empty. An unknown name
  // or a function that throws gives 0, and the script carries on.
  EXPECT_EQ(Run(u"out(funcall('twice', 'a')); out(funcall('nothing')); out(funcall('boom'));"
                u"out('after');",
                global),
            u"a|\n0\n0\nafter");
}

}  // namespace
}  // namespace leafcast
