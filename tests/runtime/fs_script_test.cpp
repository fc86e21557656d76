/*
 * Tests the TfsScript runtime through a fixture whose host procedure lg records each logged value
 * and the name its event received. Each test sets Lines, compiles and executes, then checks the
 * log, the error unit, position and message, or values read back through GetVariables and Find.
 * The tests cover host name case rules, value conversion in both directions, var parameters,
 * errors and resource limits, Terminate, registered variables and constants, calling script
 * functions from C++, and Clear with modules.
 */
#include "runtime/fs_script.h"

#include <gtest/gtest.h>

#include <thread>

namespace leafcast {
namespace {

// A script object whose `lg` collects lines, with helpers to run a text.
class ScriptFixture : public ::testing::Test {
 protected:
  // The event stores the name exactly as it arrives, which the first test shows is upper case,
  // along with the text of the single optional argument.
  void SetUp() override {
    script.AddMethod(u"procedure lg(const msg:variant='');",
                     [this](void*, const Text&, const Text& name, TfsMethodCall& call) {
                       names.push_back(name);
                       log.push_back(VariantToText(call.GetVParam(0)));
                       return Variant();
                     });
  }

  // A compile failure returns kError before Execute, so nothing is logged.
  TfsRunResult Run(const char* source) {
    script.Lines = T(source);
    if (!script.Compile()) return TfsRunResult::kError;
    return script.Execute();
  }

  // With no unit name the result begins with '|', as in "|2:9|expected expression, got ';'".
  std::string Error() const {
    return TextToUtf8(script.ErrorUnit()) + "|" + TextToUtf8(script.ErrorPos()) + "|" +
           TextToUtf8(script.ErrorMsg());
  }

  TfsScript script;
  std::vector<Text> log;
  std::vector<Text> names;
};

using TfsScriptTest = ScriptFixture;

TEST_F(TfsScriptTest, HostNamesIgnoreCaseAndEventsGetUpperCaseNames) {
  // Every spelling, including a call through the copy f, reaches the same event, and the name
  // arrives as "LG" four times.
  ASSERT_EQ(Run("lg('a'); LG('b'); Lg(3); var f = lG; f('d');"), TfsRunResult::kDone) << Error();
  EXPECT_EQ(log, (std::vector<Text>{u"a", u"b", u"3", u"d"}));
  EXPECT_EQ(names, (std::vector<Text>(4, u"LG")));
  // Names a script declares keep the language's own rules.
  EXPECT_EQ(Run("function mine() {}\nMINE();"), TfsRunResult::kError);
  EXPECT_NE(Error().find("MINE"), std::string::npos) << Error();
}

TEST_F(TfsScriptTest, HostFunctionsShadowStandardGlobalsInEverySpelling) {
  auto tag = [](const char* prefix) {
    return [prefix](void*, const Text&, const Text&, TfsMethodCall& call) {
      return Variant(T(prefix) + VariantToText(call.GetVParam(0)));
    };
  };
  // Host functions registered in any case replace parseInt, escape and JSON in every spelling.
  // Other standard globals such as parseFloat and isNaN remain, and an unknown name still raises
  // ReferenceError.
  script.AddMethod(u"function parseint(S:string):string", tag("host parseInt "));
  script.AddMethod(u"function escape(Source:string):string", tag("host escape "));
  script.AddMethod(u"function Json(S:string):string", tag("host JSON "));
  // String and Number are initialised after the host names are first used;
  // neither brings its own escape or parseInt back.
  ASSERT_EQ(Run("lg(parseInt('12')); lg(escape('@'));\n"
                "lg(String(5) + Number('7') + 'a'.toUpperCase());\n"
                "lg(PARSEINT('1')); lg(ParseInt('2')); lg(Escape('+')); lg(escape('-'));\n"
                "lg(JSON('x')); lg(json('y')); lg(parseFloat('1.5') + ' ' + isNaN(1));\n"
                "try { missingName(); } catch (e) { lg(e.name); }"),
            TfsRunResult::kDone)
      << Error();
  // String(5) + Number('7') gives "57", and with 'A' appended it is "57A", which shows the
  // standard String and Number still work.
  EXPECT_EQ(log,
            (std::vector<Text>{u"host parseInt 12", u"host escape @", u"57A", u"host parseInt 1",
                               u"host parseInt 2", u"host escape +", u"host escape -",
                               u"host JSON x", u"host JSON y", u"1.5 false", u"ReferenceError"}));
}

// rand(5) arrives with all three parameters, its missing ones taken from the declaration as -1 and
// '||'. An explicit undefined also takes the default, since seen keeps the last call, rand(5,
// undefined). The int64 result 7 reaches the script as a number, so 7 + 1 logs 8.
TEST_F(TfsScriptTest, DefaultsAreAppliedAndResultsConverted) {
  std::vector<Variant> seen;
  script.AddMethod(u"function rand(loworhigh:integer;high:integer=-1;s:string='||'):integer",
                   [&](void*, const Text&, const Text&, TfsMethodCall& call) {
                     EXPECT_EQ(call.Count(), 3);
                     seen = {call.GetVParam(0), call.GetVParam(1), call.GetVParam(2)};
                     return Variant(int64_t{7});
                   });
  ASSERT_EQ(Run("lg(rand(5)); lg(rand(5, 2, 'x') + 1); lg(rand(5, undefined));"),
            TfsRunResult::kDone)
      << Error();
  EXPECT_EQ(log, (std::vector<Text>{u"7", u"8", u"7"}));
  EXPECT_EQ(seen[0], Variant(int32_t{5}));
  EXPECT_EQ(seen[1], Variant(int32_t{-1}));
  EXPECT_EQ(seen[2], Variant(Text(u"||")));
}

TEST_F(TfsScriptTest, ValuesCrossBothWays) {
  std::vector<Variant> seen;
  script.AddMethod(u"function keep(v:variant):variant",
                   [&](void*, const Text&, const Text&, TfsMethodCall& call) {
                     seen.push_back(call.GetVParam(0));
                     return call.GetVParam(0);
                   });
  ASSERT_EQ(
      Run("keep(1); keep(2.5); keep(3 * 1.0); keep(Math.pow(2, 40)); keep(-0.0);"
          "keep('t'); keep(true); keep(null); keep(undefined);"
          "keep([1, ['x']]); keep({a:1});"
          "lg(typeof keep([1,2])); lg(keep([1,2]).length); lg(keep(4294967295) === 4294967295);"),
      TfsRunResult::kDone)
      << Error();
  // Eleven direct calls plus three made inside lg give fourteen.
  ASSERT_EQ(seen.size(), 14u);
  EXPECT_EQ(seen[0], Variant(int32_t{1}));
  EXPECT_EQ(seen[1], Variant(2.5));
  EXPECT_EQ(seen[2], Variant(int32_t{3}));  // a whole double arrives as an integer
  EXPECT_EQ(seen[3], Variant(int64_t{1} << 40));
  EXPECT_EQ(seen[4], Variant(int32_t{0}));
  EXPECT_EQ(seen[5], Variant(Text(u"t")));
  EXPECT_EQ(seen[6], Variant(true));
  EXPECT_TRUE(seen[7].IsNull());
  EXPECT_TRUE(seen[8].IsUnassigned());
  EXPECT_EQ(seen[9], Variant(VariantArray{int32_t{1}, VariantArray{Text(u"x")}}));
  EXPECT_EQ(seen[10], Variant(Text(u"[object Object]")));
  EXPECT_EQ(log, (std::vector<Text>{u"object", u"2", u"True"}));
}

TEST_F(TfsScriptTest, ByteStringsStayBytesUntilUsedAsText) {
  ByteString utf8{"\xE4\xB8\xAD", kCodePageUtf8};  // U+4E2D in UTF-8
  Variant received;
  script.AddMethod(u"function utf8encode(s:variant):string",
                   [&](void*, const Text&, const Text&, TfsMethodCall&) { return Variant(utf8); });
  script.AddMethod(u"function take(s:string):string",
                   [&](void*, const Text&, const Text&, TfsMethodCall& call) {
                     received = call.GetVParam(0);
                     return Variant();
                   });
  ASSERT_EQ(Run("var b = utf8encode('x');"
                "take(b);"
                "lg(b.length); lg(b === '\\u4e2d'); lg(typeof b); lg(b + '!');"),
            TfsRunResult::kDone)
      << Error();
  EXPECT_EQ(received, Variant(utf8));
  EXPECT_EQ(log, (std::vector<Text>{u"1", u"True", u"string", T("中!")}));
  // The same text built by the script is plain text, not the bytes.
  ASSERT_EQ(Run("take('\\u4e2d');"), TfsRunResult::kDone) << Error();
  // The same character built by the script arrives as Text, not as bytes.
  EXPECT_EQ(received, Variant(T("中")));
  ASSERT_EQ(Run("take(utf8encode('x') + '!');"), TfsRunResult::kDone) << Error();
  EXPECT_EQ(received, Variant(T("中!")));
}

// SetVParam on IntSort's var array parameter changes the script's array a in place. For bump, the
// number n in the script stays 1, and the values set for both parameters, including the non-var m,
// show up in __varout as "2,99".
TEST_F(TfsScriptTest, VarParametersChangeArraysInPlaceAndFillVarout) {
  script.AddMethod(u"procedure IntSort(var arr:array of integer);",
                   [](void*, const Text&, const Text&, TfsMethodCall& call) {
                     // Array() returns a copy, which is sorted and then stored back through
                     // SetVParam.
                     VariantArray items = call.GetVParam(0).Array();
                     std::sort(items.begin(), items.end(), [](const Variant& a, const Variant& b) {
                       return *a.IntegerValue() < *b.IntegerValue();
                     });
                     call.SetVParam(0, Variant(items));
                     return Variant();
                   });
  script.AddMethod(u"function bump(var n:integer; m:integer):integer",
                   [](void*, const Text&, const Text&, TfsMethodCall& call) {
                     call.SetVParam(0, Variant(*call.GetVParam(0).IntegerValue() + 1));
                     call.SetVParam(1, Variant(int32_t{99}));
                     return Variant(int32_t{0});
                   });
  ASSERT_EQ(Run("var a = [3, 1, 2]; intsort(a); lg(a.join(','));"
                "var n = 1; bump(n, 5); lg(n); lg(__varout.join(','));"),
            TfsRunResult::kDone)
      << Error();
  EXPECT_EQ(log, (std::vector<Text>{u"1,2,3", u"1", u"2,99"}));
}

// Positions are "line:column" counting from one, and the unit is empty.
TEST_F(TfsScriptTest, CompileErrorsCarryLineAndColumnFromOne) {
  EXPECT_EQ(Run("lg(1);\nvar x = ;\n"), TfsRunResult::kError);
  EXPECT_EQ(Error(), "|2:9|expected expression, got ';'");
  EXPECT_TRUE(log.empty());  // nothing ran
  EXPECT_EQ(Run("#language js\nlg(1;"), TfsRunResult::kError);
  EXPECT_EQ(script.ErrorPos(), u"2:5");
}

// A run-time error reports where it happened, counting the blank line, so null.x is at 3:1. A
// ScriptError thrown by a host function passes its message through. A std::runtime_error's what()
// becomes the message. A script can catch a host error and read e.message.
TEST_F(TfsScriptTest, RunTimeErrorsAndHostErrorsComeOutOfExecute) {
  script.AddMethod(u"function fail(msg:string):string",
                   [](void*, const Text&, const Text&, TfsMethodCall& call) -> Variant {
                     throw ScriptError(VariantToText(call.GetVParam(0)));
                   });
  script.AddMethod(u"function boom:string",
                   [](void*, const Text&, const Text&, TfsMethodCall&) -> Variant {
                     throw std::runtime_error("bad thing");
                   });
  EXPECT_EQ(Run("lg(1);\n\nnull.x;"), TfsRunResult::kError);
  EXPECT_EQ(Error(), "|3:1|null has no properties");
  EXPECT_EQ(Run("\n  fail('no ProgID');"), TfsRunResult::kError);
  EXPECT_EQ(script.ErrorMsg(), u"no ProgID");
  EXPECT_EQ(script.ErrorPos().substr(0, 2), u"2:");
  EXPECT_EQ(Run("boom();"), TfsRunResult::kError);
  EXPECT_EQ(script.ErrorMsg(), u"bad thing");
  // A script may catch a host error.
  log.clear();
  ASSERT_EQ(Run("try { fail('x'); } catch (e) { lg('caught ' + e.message); }"),
            TfsRunResult::kDone);
  EXPECT_EQ(log, (std::vector<Text>{u"caught x"}));
}

// Each case must end as kError with a message that contains the given text. Deep recursion, huge
// strings, thrown non-Error values, a thrown Symbol, errors raised after an await and unhandled
// rejections all count.
TEST_F(TfsScriptTest, BadInputEndsAsAnErrorNeverACrash) {
  struct Case {
    const char* source;
    const char16_t* message;
  };
  // Thrown values are described without running their code: a toString of
  // their own could throw or loop for good.
  const Case cases[] = {
      {"function f(n) { return f(n + 1) + 1; } f(0);", u"too much recursion"},
      {"'x'.repeat(1 << 30).repeat(4);", u"repeat count must be less than infinity"},
      {"throw 42;", u"uncaught exception: 42"},
      {"throw {toString() { throw 1; }};", u"uncaught exception: [object Object]"},
      {"throw {toString() { for (;;) {} }};", u"uncaught exception: [object Object]"},
      {"throw new Proxy({}, {get() { for (;;) {} }});", u"uncaught exception: [object Object]"},
      {"var e = new Error('own'); e.toString = function () { for (;;) {} }; throw e;", u"own"},
      {"throw Symbol('s');", u"uncaught exception: a symbol"},
      {"(async function() { throw new Error('later'); })();", u"later"},
      {"(async function() { await null; throw new Error('after await'); })();", u"after await"},
      {"Promise.reject(new Error('nobody handles'));", u"nobody handles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Run(c.source), TfsRunResult::kError);
    EXPECT_NE(script.ErrorMsg().find(c.message), Text::npos) << Error();
  }
  // Endless allocation, with a small budget to keep the test short.
  SetScriptMemoryBudget(ProcessResidentBytes() + (256u << 20));
  EXPECT_EQ(Run("var a = []; while (true) a.push(new Array(1e6).fill(1.5));"),
            TfsRunResult::kError);
  EXPECT_EQ(script.ErrorMsg(), u"out of memory");
  SetScriptMemoryBudget(0);
  EXPECT_EQ(Run("new Array(2 ** 32);"), TfsRunResult::kError);
  EXPECT_EQ(script.ErrorMsg(), u"invalid array length");
  EXPECT_EQ(Run("throw 42;"), TfsRunResult::kError);
  EXPECT_NE(script.ErrorMsg().find(u"42"), Text::npos);
  EXPECT_EQ(Run("function f() { f(); } f();"), TfsRunResult::kError);
  EXPECT_NE(script.ErrorMsg().find(u"recursion"), Text::npos) << Error();
  // The object is usable again afterwards.
  log.clear();
  ASSERT_EQ(Run("lg('ok');"), TfsRunResult::kDone);
  EXPECT_EQ(log, (std::vector<Text>{u"ok"}));
}

TEST_F(TfsScriptTest, TerminateFromAnotherThreadStopsAnEndlessLoop) {
  // The three loops are empty, pure arithmetic, and one that calls host lg and assigns to a script
  // global named log.
  for (const char* source : {"for (;;) {}", "var i = 0; while (true) { i = (i + 1) % 7; }",
                             "for (;;) { lg('x'); log = 1; }"}) {
    SCOPED_TRACE(source);
    script.Lines = T(source);
    ASSERT_TRUE(script.Compile()) << Error();
    // The stopper waits until the script is running, lets it run 20 ms, then calls Terminate.
    std::thread stopper([&] {
      while (!script.IsRunning()) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      script.Terminate();
    });
    EXPECT_EQ(script.Execute(), TfsRunResult::kStopped);
    stopper.join();
    EXPECT_FALSE(script.IsRunning());
    // A stop is not an error, so the message stays empty.
    EXPECT_TRUE(script.ErrorMsg().empty());
  }
  // A stop inside a host function ends the script before its next statement.
  script.AddMethod(u"procedure stop;", [this](void*, const Text&, const Text&, TfsMethodCall&) {
    script.Terminate();
    return Variant();
  });
  log.clear();
  EXPECT_EQ(Run("lg(1); try { stop(); } finally { lg(2); } lg(3);"), TfsRunResult::kStopped);
  EXPECT_EQ(log, (std::vector<Text>{u"1"}));
  // The stop was used up: the next run goes through.
  EXPECT_EQ(Run("lg(4);"), TfsRunResult::kDone);
}

// A Terminate made before Execute is kept: the first run stops before logging anything, and the
// second run executes normally.
TEST_F(TfsScriptTest, TerminateBeforeRunStopsTheNextRun) {
  script.Lines = u"lg('ran');";
  ASSERT_TRUE(script.Compile());
  script.Terminate();
  EXPECT_EQ(script.Execute(), TfsRunResult::kStopped);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(script.Execute(), TfsRunResult::kDone);
  EXPECT_EQ(log.size(), 1u);
}

// A variable declared as string is seen by typeof as a string even though it was given the integer
// 5. A script write to count is visible through GetVariables("Count"). Assigning to a constant is
// ignored without an error. GetVariables finds var, let, const and implicit globals regardless of
// case, and returns Unassigned both for unknown names and for text that is not a plain name,
// without running it, so the log stays at six.
TEST_F(TfsScriptTest, VariablesConstantsAndGetVariables) {
  script.AddVariable(u"_ThreadName", u"string", Variant(int32_t{5}));
  script.AddVariable(u"Count", u"integer", Variant(int32_t{5}));
  script.AddConst(u"MAXINT", u"Integer", Variant(int32_t{2147483647}));
  script.AddConst(u"SplitStr", u"String", Variant(Text(u"||")));
  ASSERT_EQ(Run("lg(typeof _threadname); lg(count + 1); count = 9; lg(COUNT);"
                "lg(maxint); lg(splitstr);"
                "MAXINT = 1; lg(MAXINT);"
                "var v = 'abc'; let l = [1,2]; const c = 3; z = 4;"),
            TfsRunResult::kDone)
      << Error();
  EXPECT_EQ(log, (std::vector<Text>{u"string", u"6", u"9", u"2147483647", u"||", u"2147483647"}));
  EXPECT_EQ(script.GetVariables(u"v"), Variant(Text(u"abc")));
  EXPECT_EQ(script.GetVariables(u"V"), Variant(Text(u"abc")));
  EXPECT_EQ(script.GetVariables(u"l"), Variant(VariantArray{int32_t{1}, int32_t{2}}));
  EXPECT_EQ(script.GetVariables(u"c"), Variant(int32_t{3}));
  EXPECT_EQ(script.GetVariables(u"z"), Variant(int32_t{4}));
  EXPECT_EQ(script.GetVariables(u"Count"), Variant(int32_t{9}));
  EXPECT_TRUE(script.GetVariables(u"nothing").IsUnassigned());
  EXPECT_TRUE(script.GetVariables(u"v; lg('injected')").IsUnassigned());
  EXPECT_EQ(log.size(), 6u);
}

// Find ignores case but Name keeps the declared spelling, and Count includes parameters that have
// defaults. Params shows an array argument after the function changed it. A script throw becomes a
// ScriptError that is not marked stopped. A found host method reports kHostMethod and throws when
// called, and Find on an expression text gives nothing.
TEST_F(TfsScriptTest, FindAndCallScriptFunctions) {
  ASSERT_EQ(Run("function add(a, b) { return a + b; }\n"
                "function fill(arr, x = 7) { arr.push(x); return arr.length; }\n"
                "function Fail() { throw new Error('inside'); }\n"
                "var notfn = 1;"),
            TfsRunResult::kDone)
      << Error();
  auto add = script.Find(u"ADD");
  ASSERT_TRUE(add);
  EXPECT_TRUE(add->IsScriptProc());
  EXPECT_EQ(add->Name(), u"add");
  EXPECT_EQ(add->Count(), 2);
  add->Param(0) = Variant(int32_t{2});
  add->Param(1) = Variant(int32_t{40});
  EXPECT_EQ(add->Call(), Variant(int32_t{42}));

  auto fill = script.Find(u"fill");
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->Count(), 2);
  fill->Param(0) = Variant(VariantArray{Text(u"a")});
  // x takes its default 7, so the one-element array grows to two.
  EXPECT_EQ(fill->Call(), Variant(int32_t{2}));
  EXPECT_EQ(fill->Params()[0], Variant(VariantArray{Text(u"a"), int32_t{7}}));

  auto fail = script.Find(u"fail");
  ASSERT_TRUE(fail);
  try {
    fail->Call();
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), u"inside");
    EXPECT_FALSE(e.stopped());
  }

  auto host = script.Find(u"LG");
  ASSERT_TRUE(host);
  EXPECT_EQ(host->kind(), TfsItem::Kind::kHostMethod);
  EXPECT_EQ(host->Count(), 1);
  EXPECT_THROW(host->Call(), ScriptError);
  auto variable = script.Find(u"notfn");
  ASSERT_TRUE(variable);
  EXPECT_EQ(variable->kind(), TfsItem::Kind::kVariable);
  EXPECT_FALSE(script.Find(u"missing"));
  EXPECT_FALSE(script.Find(u"add(1); lg"));
}

// Front-ends pass variables by reference in boxes; a host call boxes the same
// parameters and reads their final values back, also from the global unit.
TEST_F(TfsScriptTest, CallsPassReferenceParametersOfTranslatedRoutinesInBoxes) {
  // The global unit is Basic and the script is Pascal. Mark from the global unit is found through
  // the parent, and Call writes back by-reference parameters into Params while by-value ones keep
  // the values given.
  TfsScript global;
  global.IsGlobalUnit = true;
  global.Lines =
      T("#language Basic\n"
        "Sub Mark(ByRef s, tail)\n"
        "  s = s & tail\n"
        "  tail = \"\"\n"
        "End Sub\n");
  ASSERT_EQ(global.Execute(), TfsRunResult::kDone) << TextToUtf8(global.ErrorMsg());
  script.SetParent(&global);
  ASSERT_EQ(Run("#language Pascal\n"
                "procedure Bump(var n: Integer; amount: Integer; var s: string);\n"
                "begin n := n + amount; amount := 0; s := s + '+'; end;\n"
                "begin end."),
            TfsRunResult::kDone)
      << Error();
  auto bump = script.Find(u"BUMP");
  ASSERT_TRUE(bump);
  EXPECT_EQ(bump->Count(), 3);
  bump->Param(0) = Variant(int32_t{40});
  bump->Param(1) = Variant(int32_t{2});
  bump->Param(2) = Variant(Text(u"x"));
  bump->Call();
  // n becomes 40 + 2 = 42, amount stays 2 because it is passed by value, and s becomes "x+".
  EXPECT_EQ(bump->Params(), (std::vector<Variant>{Variant(int32_t{42}), Variant(int32_t{2}),
                                                  Variant(Text(u"x+"))}));

  auto mark = script.Find(u"mark");
  ASSERT_TRUE(mark);
  mark->Param(0) = Variant(Text(u"a"));
  mark->Param(1) = Variant(Text(u"b"));
  mark->Call();
  // Only s comes back changed, as "ab"; the assignment to tail inside Mark does not reach Params.
  EXPECT_EQ(mark->Params(), (std::vector<Variant>{Variant(Text(u"ab")), Variant(Text(u"b"))}));

  // A JavaScript function takes values; a parameter it assigns stays as given.
  ASSERT_EQ(Run("function twice(n) { n = n * 2; return n; }"), TfsRunResult::kDone) << Error();
  auto plain = script.Find(u"twice");
  ASSERT_TRUE(plain);
  plain->Param(0) = Variant(int32_t{1});
  EXPECT_EQ(plain->Call(), Variant(int32_t{2}));
  EXPECT_EQ(plain->Params()[0], Variant(int32_t{1}));
}

// AddModule is static, so the flag keeps the same module from being registered twice if this test
// body runs again in one process.
TEST_F(TfsScriptTest, ClearDropsCodeAndRegistrationsButKeepsModules) {
  static bool added = false;
  if (!added) {
    TfsScript::AddModule(
        [](TfsScript& s) { s.AddConst(u"FromModule", u"string", Variant(Text(u"m"))); });
    added = true;
  }
  // RunModules applies the registered module callbacks to this script, which adds FromModule.
  script.RunModules();
  ASSERT_EQ(Run("var gone = 1; lg(FromModule);"), TfsRunResult::kDone) << Error();
  // Clear empties Lines and drops script globals and the lg method added in SetUp, while the
  // module's FromModule stays findable.
  script.Clear();
  EXPECT_TRUE(script.Lines.empty());
  EXPECT_TRUE(script.GetVariables(u"gone").IsUnassigned());
  EXPECT_TRUE(script.Find(u"frommodule"));
  EXPECT_FALSE(script.Find(u"lg"));
}

}  // namespace
}  // namespace leafcast
