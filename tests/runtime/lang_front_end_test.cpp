/*
 * Tests the Pascal, Basic and C front ends, which translate script source into JavaScript, each
 * called with a `TestHost` that supplies the outside names. Most tests are tables of cases run in
 * one loop, with `SCOPED_TRACE` naming the failing case. They check that syntax errors carry a
 * message plus line and column, that each output line matches its source line, and that include
 * forms become `#include "name"` lines. Further tests cover the host's var parameters, how case
 * decides names, renaming of JavaScript words, Basic's call-or-index lists, and lookup of a front
 * end by language name.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/lang/standard_front_ends.h"
#include "runtime/lang_test_host.h"

namespace leafcast::lang {
namespace {

using Translate = Translation (*)(TextView, const HostSignatures&);

// Splits the output into lines. `getline` yields nothing for the empty line after a final newline,
// so it is added back: "a\nb\n" gives "a", "b", "". The lines-kept test compares this count with
// `CountLines(source)`.
std::vector<std::string> Lines(const std::string& js) {
  std::vector<std::string> out;
  std::stringstream in(js);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  if (!js.empty() && js.back() == '\n') out.push_back("");
  return out;
}

// One source that must fail to translate with this exact message at this 1-based line and column.
struct ErrorCase {
  const char* language;
  Translate translate;
  const char* source;
  int line;
  int column;
  const char* message;
};

TEST(LangFrontEnd, SyntaxErrorsPointAtTheSource) {
  const ErrorCase cases[] = {
      {"pascal", TranslatePascal, "var x, y: Integer;\nbegin\n  x := 1\n  y := 2;\nend.", 4, 3,
       "';' expected"},
      {"pascal", TranslatePascal, "var s: string;\nbegin\n  s := 'abc;\nend.", 3, 8,
       "Unterminated string"},
      {"pascal", TranslatePascal, "begin\n  if x then\n    lg(1)\n  else\n    ;\n  (* open", 6, 3,
       "Unterminated comment"},
      {"pascal", TranslatePascal, "begin\n  lg(1 + );\nend.", 2, 10, "Expression expected"},
      {"pascal", TranslatePascal, "var x: Boolean;\nbegin\n  while x do\n  begin\n    lg(1);\nend.",
       6, 4, "';' expected"},
      {"pascal", TranslatePascal, "procedure P(var a: Integer);\nbegin end;\nbegin\n  P(1);\nend.",
       4, 3, "Variable required"},
      {"pascal", TranslatePascal, "begin\n  Copy('a');\nend.", 2, 3,
       "Not enough actual parameters"},
      {"pascal", TranslatePascal, "begin\n  raise;\nend.", 2, 3,
       "Re-raising an exception only allowed in exception handlers"},
      {"basic", TranslateBasic, "Dim a\nIf a Then\n  lg a\nEnd Sub", 4, 5, "'if' expected"},
      {"basic", TranslateBasic, "lg \"abc\nlg 1", 1, 4, "Unterminated string"},
      {"basic", TranslateBasic, "For i = 1 To\n  lg i\nNext", 1, 13, "Expression expected"},
      {"basic", TranslateBasic, "Sub S()\n  Exit For\nEnd Sub", 2, 8, "Exit For outside of a loop"},
      {"basic", TranslateBasic, "x = 1 2", 1, 7, "End of statement expected"},
      {"c", TranslateC, "int a = 1;\nlg(a)\nlg(2);", 3, 1, "';' expected"},
      {"c", TranslateC, "int f(int x) {\n  return x;\n", 3, 1, "'}' expected"},
      {"c", TranslateC, "string s = \"x\\y;\n", 1, 12, "Unterminated string"},
      {"c", TranslateC, "int a;\n  a = @;", 2, 7, "Illegal character"},
      {"c", TranslateC, "return 1;", 1, 1, "return outside a function"},
  };
  TestHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ": " + c.source);
    Translation t = c.translate(T(c.source), host);
    // A case that translates stops the test here, because its line and column would mean nothing.
    ASSERT_FALSE(t.ok);
    EXPECT_EQ(TextToUtf8(t.error), c.message);
    EXPECT_EQ(t.line, c.line);
    EXPECT_EQ(t.column, c.column);
  }
}

struct LineCase {
  const char* language;
  Translate translate;
  const char* source;
};

// Each source has lg('Ln') on line n; the output must keep it there.
TEST(LangFrontEnd, StatementsStayOnTheirSourceLines) {
  // Each source spreads constructs over several lines (a `for` header over two lines, a Basic `_`
  // continuation, a C block comment) so that any line the translator merges or adds moves a
  // marker.
  const LineCase cases[] = {
      {"pascal", TranslatePascal,
       "#language Pascal\nvar i: Integer;\n\nprocedure P;\nbegin\n  lg('L6');\nend;\n"
       "begin\n  for i := 1 to\n    2 do\n    lg('L11');\n  if i > 0 then\n  begin\n"
       "    lg('L14')\n  end else\n    lg('L16');\n  case i of\n    1: lg('L18');\n  end;\n"
       "  try\n    lg('L21');\n  except\n    on E: Exception do\n      lg('L24');\n  end;\n"
       "end."},
      {"basic", TranslateBasic,
       "#language Basic\nDim i\n\nSub P()\n  lg \"L5\"\nEnd Sub\nFor i = 1 _\n  To 2\n"
       "  lg \"L9\"\nNext\nIf i > 0 Then lg \"L11\" Else lg \"x\"\nSelect Case i\n"
       "  Case 1 : lg \"L13\"\nEnd Select\nlg \"L15\""},
      {"c", TranslateC,
       "#language C\nint i;\n/* comment\n   spans */\nvoid P() {\n  lg(\"L6\");\n}\n"
       "for (i = 0;\n     i < 2; i++)\n  lg(\"L10\");\nswitch (i) {\n  case 1:\n"
       "    lg(\"L13\");\n}\n{\n  lg(\"L16\");\n}"},
  };
  TestHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Text source = T(c.source);
    Translation t = c.translate(source, host);
    ASSERT_TRUE(t.ok) << TextToUtf8(t.error) << " at " << t.line << ":" << t.column;
    std::vector<std::string> lines = Lines(t.js);
    // The JavaScript must have exactly as many lines as the source, so a position reported in the
    // output is also the source position.
    EXPECT_EQ(static_cast<int>(lines.size()), CountLines(source));
    int markers = 0;
    // Only lines holding `"L` count, so markers must come out in double quotes even when the
    // Pascal source uses single quotes. The number after `"L` must equal the 1-based line index;
    // for example, lines[10] must hold "L11".
    for (size_t i = 0; i < lines.size(); ++i) {
      size_t at = lines[i].find("\"L");
      if (at == std::string::npos) continue;
      ++markers;
      EXPECT_EQ(std::stoi(lines[i].substr(at + 2)), static_cast<int>(i) + 1) << lines[i];
    }
    // Requiring at least four markers keeps a translation that drops or requotes the strings from
    // passing by matching none.
    EXPECT_GE(markers, 4);
    // The `#language` line produces an empty line, not code, so every later line keeps its number.
    EXPECT_EQ(lines[0], "");  // the language line is not code
    // The prelude is separate from `js`, so it adds no lines there, but each language must produce
    // one.
    EXPECT_FALSE(t.prelude.empty());
  }
}

// The 1-based line of `js` where `directive` must appear, word for word.
struct IncludeCase {
  Translate translate;
  const char* source;
  int line;
  const char* directive;
};

TEST(LangFrontEnd, IncludesBecomeDirectiveLines) {
  // Every spelling becomes the same line: Pascal `{$I}`, `{$include}` with a quoted name, a quoted
  // file in `uses`, and C's `<g.c>`. Each comes out as `#include` with the name in double quotes,
  // on the line where it stood.
  const IncludeCase cases[] = {
      {TranslatePascal, "{$I units/a.pas}\nbegin\nend.", 1, "#include \"units/a.pas\""},
      {TranslatePascal, "{$include 'b.pas'}\nbegin end.", 1, "#include \"b.pas\""},
      {TranslatePascal, "program P;\nuses SysUtils, 'c.pas';\nbegin end.", 2, "#include \"c.pas\""},
      {TranslatePascal, "begin\n  {$I d.pas}\nend.", 2, "#include \"d.pas\""},
      {TranslateBasic, "lg 1\n#include \"e.bas\"\nlg 2", 2, "#include \"e.bas\""},
      {TranslateC, "#include \"f.c\"\nlg(1);", 1, "#include \"f.c\""},
      {TranslateC, "int a;\n#include <g.c>", 2, "#include \"g.c\""},
  };
  TestHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Translation t = c.translate(T(c.source), host);
    ASSERT_TRUE(t.ok) << TextToUtf8(t.error);
    std::vector<std::string> lines = Lines(t.js);
    ASSERT_GE(static_cast<int>(lines.size()), c.line);
    // `c.line - 1` turns the 1-based line into an index; the assert above keeps it in range.
    EXPECT_EQ(lines[c.line - 1], c.directive);
  }
}

// `TestHost` gives swap2 two var parameters. The call is followed by a callback that copies each
// `__varout` slot back into the argument that was passed for it.
TEST(LangFrontEnd, HostVarParametersAreReadBackFromVarout) {
  TestHost host;
  Translation p = TranslatePascal(T("var a, b: Integer;\nbegin\n  SWAP2(a, b);\nend."), host);
  ASSERT_TRUE(p.ok);
  // The name keeps the script's spelling SWAP2; the host matches it through `LowerAscii`.
  EXPECT_NE(p.js.find("SWAP2(a, b), () => { a = __varout[0]; b = __varout[1]; }"),
            std::string::npos)
      << p.js;
  Translation b = TranslateBasic(T("Dim a, b\nswap2 a, b"), host);
  ASSERT_TRUE(b.ok);
  EXPECT_NE(b.js.find("b = __varout[1]"), std::string::npos) << b.js;
  // A constant argument has nothing to receive the value.
  Translation c = TranslateC(T("int a;\nswap2(a, 5);"), host);
  ASSERT_TRUE(c.ok);
  EXPECT_NE(c.js.find("a = __varout[0];"), std::string::npos) << c.js;
  EXPECT_EQ(c.js.find("__varout[1]"), std::string::npos) << c.js;
}

// Pascal and Basic match names without regard to case and write every use as first declared; in
// `Twice`, "RESULT" becomes "Result" and "n" becomes "N".
TEST(LangFrontEnd, NamesFollowTheirFirstDeclarationWithoutRegardToCase) {
  TestHost host;
  Translation p =
      TranslatePascal(T("var MyCount: Integer;\nfunction Twice(N: Integer): Integer;\nbegin\n"
                        "  RESULT := n * 2;\nend;\nbegin\n  mycount := TWICE(3);\nend."),
                      host);
  ASSERT_TRUE(p.ok) << TextToUtf8(p.error);
  EXPECT_NE(p.js.find("MyCount = Twice(3);"), std::string::npos) << p.js;
  // The translator writes the expression `n * 2` inside parentheses.
  EXPECT_NE(p.js.find("Result = (N * 2);"), std::string::npos) << p.js;
  Translation b =
      TranslateBasic(T("Sub Show(Msg)\n  lg MSG\nEnd Sub\nDim Total\nTOTAL = 1\nshow total"), host);
  ASSERT_TRUE(b.ok) << TextToUtf8(b.error);
  // A variant given to the host is written as VB writes numbers.
  EXPECT_NE(b.js.find("lg($vbnum(Msg));"), std::string::npos) << b.js;
  EXPECT_NE(b.js.find("Show(Total);"), std::string::npos) << b.js;
  // The C dialect is case-sensitive.
  Translation c = TranslateC(T("int Total;\ntotal = 1;"), host);
  ASSERT_FALSE(c.ok);
  EXPECT_EQ(TextToUtf8(c.error), "Identifier not found \"total\"");
  EXPECT_EQ(c.line, 2);
}

// `new` and `this` are JavaScript words, so script variables with those names come out with a `$`
// suffix in every use.
TEST(LangFrontEnd, JavaScriptWordsDeclaredByScriptsAreRenamed) {
  TestHost host;
  Translation p =
      TranslatePascal(T("var new, this: Integer;\nbegin\n  new := 1; this := new;\nend."), host);
  ASSERT_TRUE(p.ok);
  EXPECT_NE(p.js.find("this$ = new$;"), std::string::npos) << p.js;
}

// Basic: a name's kind decides whether its list calls or indexes; a list after
// a call indexes the result.
TEST(LangFrontEnd, BasicIndexesTheResultOfACall) {
  struct Case {
    const char* source;
    const char* js;
  };
  // Each case names a JavaScript fragment that must occur in the output. A second list after a
  // call becomes `[...]` on the call's result, while a list after an array variable becomes an
  // index.
  const Case cases[] = {
      {"lg split(\"x,y\", \",\")(1)", "lg($vbnum(split(\"x,y\", \",\")[1]));"},
      {"x = Split(\"a\")(0)(2)", "Split(\"a\")[0][2]"},
      {"Function Parts()\n  Parts = Array(1, 2)\nEnd Function\nx = parts()(1)", "Parts()[1]"},
      {"Function Twice(n)\n  Twice = n * 2\nEnd Function\nx = twice(3)", "Twice(3);"},
      // A routine of a unit whose names are unknown (JavaScript): its
      // parameters decide at run time.
      {"x = unknown(1)(2)", "$ucall(unknown, \"unknown\", [{v: 1}])[2]"},
      {"Dim a(2)\nlg a(1)", "lg($vbnum(a[1]));"},
      {"Dim a\na = Array(Array(1, 2))\nlg a(0)(1)", "lg($vbnum(a[0][1]));"},
      {"Dim o\nlg o.Items(1)(2)", "lg($vbnum(o.Items(1)[2]));"},
  };
  TestHost host;
  // With `knows_all` false, unknown names are not errors; "unknown" goes through `$ucall`, which
  // decides at run time.
  host.knows_all = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Translation t = TranslateBasic(T(c.source), host);
    ASSERT_TRUE(t.ok) << TextToUtf8(t.error);
    EXPECT_NE(t.js.find(c.js), std::string::npos) << t.js;
  }
  // A procedure call statement takes no second list.
  Translation t = TranslateBasic(T("Sub S(n)\nEnd Sub\nS(1)(2)"), host);
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(TextToUtf8(t.error), "End of statement expected");
}

// Lookup ignores case: "PASCAL", "basic" and "C" each return the matching translate function once
// the standard front ends are registered.
TEST(LangFrontEnd, RegisteredUnderTheirLanguageNames) {
  RegisterStandardFrontEnds();
  EXPECT_EQ(FindFrontEnd(u"PASCAL"), &TranslatePascal);
  EXPECT_EQ(FindFrontEnd(u"basic"), &TranslateBasic);
  EXPECT_EQ(FindFrontEnd(u"C"), &TranslateC);
}

}  // namespace
}  // namespace leafcast::lang
