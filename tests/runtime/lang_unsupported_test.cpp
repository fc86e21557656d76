/*
 * Checks that the front ends refuse what they cannot translate faithfully with a message at the
 * right line instead of crashing or changing meaning. The refused cases are unsupported routines,
 * preprocessor forms, C features and Pascal overload or array mismatches. Nesting is bounded two
 * ways: a depth of 20000 in every recursive shape fails with "Nesting too deep", 60 levels pass,
 * and on a 96 KiB thread stack even 190 levels fail. Number literals outside the range of a double
 * still translate.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include "runtime/lang/standard_front_ends.h"
#include "runtime/lang_test_host.h"

namespace leafcast::lang {
namespace {

using Translate = Translation (*)(TextView, const HostSignatures&);

// Joins `n` copies of `s`; a zero or negative `n` gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `source` is a `std::string` so sources can be built with `Repeat`. The tests that expect success
// leave `line` 0 and `message` empty and do not read them.
struct Case {
  const char* language;
  Translate translate;
  std::string source;
  int line;
  const char* message;
};

// What a front-end cannot carry out as the real compiler would is a compile
// error at its line, never a silent change or a failure at run time.
TEST(LangUnsupported, UnsupportedConstructsAreCompileErrorsAtTheirLine) {
  const Case cases[] = {
      {"pascal", TranslatePascal, "begin\n  lg(Sqrt(2));\nend.", 2, "\"Sqrt\" is not supported"},
      {"pascal", TranslatePascal,
       "var s: string;\nbegin\n  s := StringReplace(s, 'a', 'b', []);\nend.", 3,
       "\"StringReplace\" is not supported"},
      {"pascal", TranslatePascal, "type R = record a: Integer; end;\nbegin\n  lg(High(R));\nend.",
       3, "Ordinal type expected"},
      {"pascal", TranslatePascal,
       "procedure P(a: Integer); overload;\nbegin end;\nprocedure P(a: string); overload;\n"
       "begin end;\nvar v: Variant;\nbegin\n  P(v);\nend.",
       7, "Can't determine which overloaded function to call"},
      {"pascal", TranslatePascal,
       "procedure P(a: Integer); overload;\nbegin end;\nprocedure P(a: string); overload;\n"
       "begin end;\nbegin\n  P(1.5);\nend.",
       6, "Incompatible types: no overloaded version of \"P\" fits"},
      {"pascal", TranslatePascal, "var a: array[1..2] of Integer = (1, 2, 3);\nbegin\nend.", 1,
       "Number of elements differs from declaration"},
      {"c", TranslateC, "int a = 1;\n#define N 5\nlg(a);", 2, "#define is not supported"},
      {"c", TranslateC, "#if 0\nlg(1);\n#endif", 1, "#if is not supported"},
      {"c", TranslateC, "void f() {\n  goto done;\n}", 2, "goto is not supported"},
      {"c", TranslateC, "int a;\nunsigned int u = 0;", 2,
       "unsigned and signed types are not supported"},
      {"c", TranslateC, "int h[2] = {1, 2, 3};", 1, "Too many initializers"},
      {"c", TranslateC, "int main(int n) {\n  return n;\n}", 3,
       "main with parameters is not supported"},
      {"c", TranslateC, "void f() {\n  try { lg(1); } catch (...) { } catch (int e) { }\n}", 2,
       "A handler after catch-all is never reached"},
      {"basic", TranslateBasic, "Dim a\n#If DEBUG Then\nlg a", 2, "#If is not supported"},
  };
  TestHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ": " + c.source);
    // Sources are UTF-8 `std::string`s and must be converted to `Text` first.
    Translation t = c.translate(Utf8ToText(c.source), host);
    ASSERT_FALSE(t.ok);
    EXPECT_EQ(TextToUtf8(t.error), c.message);
    EXPECT_EQ(t.line, c.line);
  }
}

// Nesting deep enough to overflow the parser's stack is refused at the line
// where it gets too deep, in every shape a parser recurses on.
TEST(LangUnsupported, DeepNestingIsACompileErrorNotACrash) {
  const int n = 20000;
  const Case cases[] = {
      {"pascal", TranslatePascal,
       "var x: Integer;\nbegin\n  x := " + Repeat("(", n) + "1" + Repeat(")", n) + ";\nend.", 3,
       "Nesting too deep"},
      {"pascal", TranslatePascal, "begin\n  lg(" + Repeat("-", n) + "1);\nend.", 2,
       "Nesting too deep"},
      {"pascal", TranslatePascal, "begin\n  lg(" + Repeat("not ", n) + "1);\nend.", 2,
       "Nesting too deep"},
      {"pascal", TranslatePascal,
       "begin\n  lg(" + Repeat("Abs(", n) + "1" + Repeat(")", n) + ");\nend.", 2,
       "Nesting too deep"},
      {"pascal", TranslatePascal,
       "var a: array of Integer;\nbegin\n  lg(" + Repeat("a[", n) + "0" + Repeat("]", n) +
           ");\nend.",
       3, "Nesting too deep"},
      {"pascal", TranslatePascal, "begin\n" + Repeat("begin\n", n) + Repeat("end;\n", n) + "end.",
       202, "Nesting too deep"},
      {"pascal", TranslatePascal,
       "var x: Boolean;\nbegin\n" + Repeat("if x then\n", n) + "lg(1);\nend.", 202,
       "Nesting too deep"},
      {"pascal", TranslatePascal, "type T = " + Repeat("array of ", n) + "Integer;\nbegin\nend.", 1,
       "Nesting too deep"},
      {"c", TranslateC, "int x = " + Repeat("(", n) + "1" + Repeat(")", n) + ";", 1,
       "Nesting too deep"},
      {"c", TranslateC, "int x = " + Repeat("- ", n) + "1;", 1, "Nesting too deep"},
      {"c", TranslateC, "int x = " + Repeat("!", n) + "1;", 1, "Nesting too deep"},
      {"c", TranslateC,
       "int f(int a) { return a; }\nint x = " + Repeat("f(", n) + "1" + Repeat(")", n) + ";", 2,
       "Nesting too deep"},
      {"c", TranslateC, "int x;\nint y = " + Repeat("x = ", n) + "1;", 2, "Nesting too deep"},
      {"c", TranslateC, "int y;\nint x = " + Repeat("y ? ", n) + "1" + Repeat(" : 0", n) + ";", 2,
       "Nesting too deep"},
      {"c", TranslateC, "int x = 1;\n" + Repeat("{\n", n) + Repeat("}\n", n), 202,
       "Nesting too deep"},
      {"c", TranslateC, "int x = 1;\n" + Repeat("if (x)\n", n) + "lg(x);", 201, "Nesting too deep"},
      {"c", TranslateC, "int x[1] = " + Repeat("{", n) + "1" + Repeat("}", n) + ";", 1,
       "Nesting too deep"},
      {"basic", TranslateBasic, "Dim x\nx = " + Repeat("(", n) + "1" + Repeat(")", n), 2,
       "Nesting too deep"},
      {"basic", TranslateBasic, "Dim x\nx = " + Repeat("Not ", n) + "1", 2, "Nesting too deep"},
      {"basic", TranslateBasic, "Dim x\nx = " + Repeat("-", n) + "1", 2, "Nesting too deep"},
      {"basic", TranslateBasic, "Dim x\nx = " + Repeat("Abs(", n) + "1" + Repeat(")", n), 2,
       "Nesting too deep"},
      {"basic", TranslateBasic, "Dim x\n" + Repeat("If x Then\n", n) + Repeat("End If\n", n), 200,
       "Nesting too deep"},
      {"basic", TranslateBasic, "Dim x\n" + Repeat("Do\n", n) + Repeat("Loop\n", n), 202,
       "Nesting too deep"},
  };
  TestHost host;
  for (const auto& c : cases) {
    // Only the first 40 characters go into the trace, because the sources here run to tens of
    // thousands of characters.
    SCOPED_TRACE(std::string(c.language) + ": " + c.source.substr(0, 40));
    Translation t = c.translate(Utf8ToText(c.source), host);
    ASSERT_FALSE(t.ok);
    EXPECT_EQ(TextToUtf8(t.error), c.message);
    EXPECT_EQ(t.line, c.line);
  }
}

// The bound leaves every nesting a script needs: 60 levels of each shape.
TEST(LangUnsupported, NestingAScriptNeedsTranslates) {
  // Mixes shapes: "(1 + " adds a binary operator to each parenthesis level, "Abs(-" and "f(-" add
  // a unary minus inside each call, and the C `if` nests braced blocks.
  const int n = 60;
  const Case cases[] = {
      {"pascal", TranslatePascal,
       "var x: Integer;\nbegin\n  x := " + Repeat("(", n) + "1" + Repeat(")", n) + ";\nend.", 0,
       ""},
      {"pascal", TranslatePascal,
       "begin\n  lg(" + Repeat("Abs(-", n) + "1" + Repeat(")", n) + ");\nend.", 0, ""},
      {"pascal", TranslatePascal, "begin\n" + Repeat("begin\n", n) + Repeat("end;\n", n) + "end.",
       0, ""},
      {"c", TranslateC, "int x = " + Repeat("(1 + ", n) + "1" + Repeat(")", n) + ";", 0, ""},
      {"c", TranslateC,
       "int f(int a) { return a; }\nint x = " + Repeat("f(-", n) + "1" + Repeat(")", n) + ";", 0,
       ""},
      {"c", TranslateC, "int x = 1;\n" + Repeat("if (x) {\n", n) + Repeat("}\n", n), 0, ""},
      {"basic", TranslateBasic, "Dim x\nx = " + Repeat("(1 + ", n) + "1" + Repeat(")", n), 0, ""},
      {"basic", TranslateBasic, "Dim x\nx = " + Repeat("Abs(-", n) + "1" + Repeat(")", n), 0, ""},
      {"basic", TranslateBasic, "Dim x\n" + Repeat("If x Then\n", n) + Repeat("End If\n", n), 0,
       ""},
  };
  TestHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ": " + c.source.substr(0, 40));
    Translation t = c.translate(Utf8ToText(c.source), host);
    EXPECT_TRUE(t.ok) << TextToUtf8(t.error) << " at line " << t.line;
  }
}

// On a thread with a small stack the bound is what the stack holds, not the
// level count: nesting well under the count is refused, not a crash.
TEST(LangUnsupported, NestingIsBoundedByTheStackLeft) {
  struct Job {
    Translate translate;
    std::string source;
    Translation out;
  };
  // 190 levels are refused on this small stack. The Basic case uses only n / 2 = 95 parentheses.
  const int n = 190;
  Job jobs[] = {
      {TranslatePascal,
       "var x: Integer;\nbegin\n  x := " + Repeat("(1 + ", n) + "1" + Repeat(")", n) + ";\nend.",
       {}},
      {TranslateC, "int x = " + Repeat("(1 + ", n) + "1" + Repeat(")", n) + ";", {}},
      {TranslateBasic, "Dim x\nx = " + Repeat("(", n / 2) + "1" + Repeat(")", n / 2), {}},
  };
  for (Job& job : jobs) {
    SCOPED_TRACE(job.source.substr(0, 40));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 96 * 1024 = 98304 bytes of stack for the translating thread, far less than the main
    // thread's.
    pthread_attr_setstacksize(&attr, 96 * 1024);
    pthread_t thread;
    // A lambda with no captures converts to the plain function pointer `pthread_create` takes. It
    // writes its result into the `Job` passed as `arg`.
    auto run = [](void* arg) -> void* {
      auto* j = static_cast<Job*>(arg);
      TestHost host;
      j->out = j->translate(Utf8ToText(j->source), host);
      return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
    // The join has to come first: `job.out` is read only after the thread has finished writing it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_FALSE(job.out.ok);
    EXPECT_EQ(TextToUtf8(job.out.error), "Nesting too deep");
  }
}

// A number literal beyond the range of a double translates (the engine reads
// it as Infinity or 0) instead of throwing out of the translator.
TEST(LangUnsupported, NumberLiteralsOutOfRangeTranslate) {
  // 41E0404 is too large for a double and 1E-999 too small; both must translate rather than throw
  // out of the translator.
  const Case cases[] = {
      {"pascal", TranslatePascal, "var x: Double;\nbegin\n  x := 41E0404 + 1E-999;\nend.", 0, ""},
      {"c", TranslateC, "double x = 41E0404 + 1E-999;", 0, ""},
      {"basic", TranslateBasic, "Dim x\nx = 41E0404 + 1E-999", 0, ""},
  };
  TestHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Translation t = c.translate(Utf8ToText(c.source), host);
    EXPECT_TRUE(t.ok) << TextToUtf8(t.error);
  }
}

}  // namespace
}  // namespace leafcast::lang
