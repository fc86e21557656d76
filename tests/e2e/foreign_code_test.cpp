// runjs, runvb and getDllMethod through `leafcast script`.

#include <gtest/gtest.h>

#include "e2e/script_home.h"

namespace leafcast::e2e {
namespace {

// Adds nothing to ScriptHomeTest.
class ForeignCodeTest : public ScriptHomeTest {};

// Each runjs call starts from an empty scope. The first snippet's a never reaches the script, and
// the fourth call fails because neither that a nor the script's own a is visible, so it yields
// empty text. Syntax errors in either language also give empty text.
TEST_F(ForeignCodeTest, SnippetsGiveTheirValueAsTextAndNothingOnFailure) {
  RunResult run = RunScript(
      "var a = 'mine';"
      "lg(runjs('var a=2*3;', 'a'));"
      "lg('[' + runjs('x(', 'a') + ']');"
      "lg(runjs('var s = [1, 2, 3];', 's.join(\"-\")'));"
      "lg('[' + runjs('var s = [1, 2, 3];', 's.join(\"-\") + a') + ']');"
      "lg(a);"
      "lg(runvb('Dim i, t' + '\\n' + 'For i = 1 To 3' + '\\n' + 't = t & i' + '\\n' + 'Next', "
      "'t'));"
      "lg('[' + runvb('Wend Wend', 't') + ']');");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "6\n[]\n1-2-3\n[]\nmine\n123\n[]\n");
}

// A PE32 .dll exporting Alpha, Beta and Gamma: its non-zero bytes by offset.
const std::pair<size_t, const char*> kTinyDll[] = {
    {0x000, "4d5a"},
    {0x03c, "40"},
    {0x040, "504500004c0101"},
    {0x054, "e0"},
    {0x058, "0b01"},
    {0x0b4, "10"},
    {0x0b9, "10"},
    {0x0bd, "01"},
    {0x138, "2e6564617461"},
    {0x141, "01"},
    {0x145, "10"},
    {0x149, "01"},
    {0x14d, "02"},
    {0x20c, "5010000001"},
    {0x214, "03"},
    {0x218, "03"},
    {0x21c, "28100000341000004010"},
    {0x229, "200000012000000220000060100000661000006b10"},
    {0x242, "010002"},
    {0x250, "74696e792e646c6c"},
    {0x260, "416c70686100426574610047616d6d61"},
};

// Starts from 0x300 zero bytes and writes each hex string's byte pairs from its offset, so {0x03c,
// "40"} sets the single byte at 0x3c.
std::string TinyDll() {
  std::string image(0x300, '\0');
  for (const auto& [offset, hex] : kTinyDll) {
    const std::string digits = hex;
    for (size_t i = 0; i < digits.size(); i += 2) {
      image[offset + i / 2] = static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
  }
  return image;
}

// The .so is built from C source, so its static function is not exported, and names starting with
// '_' are filtered out before sorting. A bare system name, a non-binary file and a call with no
// argument each give an empty list.
TEST_F(ForeignCodeTest, GetDllMethodListsExportsOfDllsAndSharedObjects) {
  Write("plugin/tiny.dll", TinyDll());
  Write("plugin/tiny.c",
        "int first_export(void) { return 1; }\n"
        "int second_export(int x) { return x; }\n"
        "static int not_exported(void) { return 0; }\n"
        "int use(void) { return not_exported(); }\n");
  ASSERT_EQ(Sh("cc -shared -fPIC -o plugin/libtiny.so plugin/tiny.c"), 0);
  RunResult run = RunScript(
      "var dir = _ScriptPath.replace(/[^\\/]*$/, '');"
      "lg(getDllMethod(dir + 'plugin/tiny.dll').join(','));"
      "var so = getDllMethod(dir + 'plugin/libtiny.so').filter(function (n) { return n[0] != "
      "'_'; });"
      "lg(so.sort().join(','));"
      "lg(getDllMethod('kernel32.dll').length);"
      "lg(getDllMethod(dir + 'plugin/tiny.c').length);"
      "lg(getDllMethod().length);");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Alpha,Beta,Gamma\nfirst_export,second_export,use\n0\n0\n0\n");
}

}  // namespace
}  // namespace leafcast::e2e
