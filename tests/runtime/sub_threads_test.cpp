// runthread and waitthread, and the snippets of runjs and runvb, on real
// script threads. The fixture name keeps these under ThreadSanitizer too.

#include <gtest/gtest.h>

#include "script_thread_fixture.h"
#include "text/string_utils.h"

namespace leafcast::testing {
namespace {

using Lines = std::vector<std::string>;

class DoScriptSubThreadTest : public ScriptThreadTest {
 protected:
  // "$DIR" in a script stands for the test's folder.
  Text WithDir(const char* script) { return ReplaceText(Utf8ToText(script), u"$DIR", DirText()); }
};

struct SubThreadCase {
  const char* what;
  const char* script;
  Lines log;
};

TEST_F(DoScriptSubThreadTest, SubThreadsRunAndCallBackAsListed) {
  Write("job.dst", "var result = 6 * 7;");
  const SubThreadCase cases[] = {
      {"the end callback reads the sub-thread before waitthread returns",
       "var got = '';"
       "function onjobdone(t) { got = TDoScripter(t).ThreadName + '=' + "
       "TDoScripter(t).VARS('result'); }"
       "runthread('$DIR/job.dst', 'job1', '', 'onjobdone'); waitthread('job1'); lg(got);",
       {"job1=42"}},
      {"a name that is no file is the script's text",
       "var got = ''; function over(t) { got = TDoScripter(t).VARS('x'); }"
       "runthread('var x = \"from text\";', 'a', '', 'over'); waitthread('a'); lg(got);",
       {"from text"}},
      {"a file that does not exist at that exact path is text too",
       "runthread('job.dst', 'a', '', ''); waitthread('a'); lg('done');",
       {"job is not defined", "done"}},
      {"waitthread waits for the last started of two namesakes",
       "var order = ''; function over(t) { order += TDoScripter(t).VARS('n'); }"
       "runthread('var n = 1; sleep(3000);', 'same', '', 'over');"
       "runthread('var n = 2; sleep(50);', 'same', '', 'over');"
       "waitthread('same'); lg(order); waitthread(); lg(order);",
       {"2", "21"}},
      {"waitthread returns at once without sub-threads or without that name",
       "waitthread(); waitthread('none'); runthread('sleep(50);', 'x', '', '');"
       "waitthread('none'); lg('at once'); waitthread(); lg('all');",
       {"at once", "all"}},
      {"waitthread() waits for all and drops the list, so a new one starts",
       "var n = 0; function over(t) { n++; }"
       "for (var i = 0; i < 5; i++) runthread('sleep(' + (i * 40) + ');', 't' + i, '', 'over');"
       "waitthread(); lg(n); runthread('', 'again', '', 'over'); waitthread('again'); lg(n);",
       {"5", "6"}},
      {"a sub-thread's own error stays in its log; its callback still runs",
       "function over(t) { lg('over ' + TDoScripter(t).ThreadName); }"
       "runthread('throw new Error(\"boom\");', 'bad', '', 'over'); waitthread('bad'); lg('on');",
       {"boom", "over bad", "on"}},
      {"a missing callback name is skipped",
       "runthread('var x = 1;', 'a', '', 'nosuch'); waitthread('a'); lg('ok');",
       {"ok"}},
      {"the callback may start the next sub-thread",
       "var n = 0; function over(t) { n++; if (n < 3) runthread('', 'c' + n, '', 'over'); }"
       "runthread('', 'c0', '', 'over'); waitthread(); lg(n);",
       {"3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadRun run = RunScript(WithDir(c.script), u"parent");
    EXPECT_EQ(run.log, c.log);
    EXPECT_EQ(run.result, ScriptRunResult::kDone);
  }
}

TEST_F(DoScriptSubThreadTest, SubThreadsInheritLogIncludeFoldersHostFunctionsAndVariables) {
  Write("inc/unit.dst", "function fromunit() { return 'unit'; }");
  const Text folder = DirText() + u"/inc";
  ThreadRun run = RunScript(
      u"runthread('#include \"unit.dst\"\\n lg(fromunit() + \" \" + host() + \" \" + A + \" \" +"
      u" _ThreadName);', 'kid', '', ''); waitthread();",
      u"parent", [&](TDoScript& t) {
        t.OnIncludePath = [folder](std::vector<Text>& folders) { folders.push_back(folder); };
        t.OnAddMethod = [](TfsScript& script) {
          script.AddMethod(u"function host:string",
                           [](void*, const Text&, const Text&, TfsMethodCall&) -> Variant {
                             return Text(u"added");
                           });
        };
        t.InitVariable = VariantArray{Variant(Text(u"A")), Variant(int32_t{5})};
      });
  EXPECT_EQ(run.log, (Lines{"unit added 5 kid"}));
}

TEST_F(DoScriptSubThreadTest, AStoppedParentLeavesWaitThreadAndItsSubThreadsEnd) {
  ThreadRun run;
  auto* parent = new TDoScripter(
      u"function over(t) { lg('callback'); }"
      u"runthread('while (true) {}', 'spin', '', 'over');"
      u"runthread('sleep(60000);', 'sleeper', '', 'over');"
      u"lg('waiting'); waitthread('spin'); lg('after');",
      u"parent", u"", u"", nullptr);
  Watch(parent, run);
  parent->Start();
  ASSERT_TRUE(main_.RunUntil([&] { return !run.log.empty(); }, std::chrono::seconds(20)));
  parent->Stop();
  Finish(run);
  EXPECT_TRUE(run.by_stop);
  EXPECT_EQ(run.log, Lines{"waiting"});
}

TEST_F(DoScriptSubThreadTest, AParentThatEndsFirstLeavesItsSubThreadsToFinish) {
  ThreadRun run;
  auto* parent = new TDoScripter(
      u"function over(t) { lg('callback'); }"
      u"runthread('sleep(2000); lg(\"sub done\");', 's', '', 'over'); lg('parent done');",
      u"parent", u"", u"", nullptr);
  Watch(parent, run);
  parent->Start();
  Finish(run);
  ASSERT_TRUE(main_.RunUntil([&] { return run.log.size() >= 2; }, std::chrono::seconds(20)));
  EXPECT_EQ(run.log, (Lines{"parent done", "sub done"}));
}

struct SnippetCase {
  const char* call;
  const char* value;
};

TEST_F(DoScriptSubThreadTest, SnippetsEvaluateInAGlobalOfTheirOwn) {
  const SnippetCase cases[] = {
      {"runjs('var a=2*3;', 'a')", "6"},
      {"runjs('x(', 'a')", ""},
      {"runjs('var a = 1;', 'a +')", ""},
      {"runjs('throw 1;', '2')", ""},
      {"runjs('let b = 5; const c = 2;', 'b * c')", "10"},
      {"runjs('function f(x) { return x + \"!\"; }', 'f(\"hi\")')", "hi!"},
      {"runjs('', '\"quote \\\\\" and \\\\\\\\ and \\\\n\"')", "quote \" and \\ and \n"},
      {"runjs('var secret = 2;', 'secret')", "2"},
      {"runjs('', 'typeof secret + typeof lg + typeof _Get')", "undefinedundefinedundefined"},
      {"runjs('var secret = 9;', 'secret') + secret", "91"},
      {"runvb('a = 2 * 3', 'a')", "6"},
      {"runvb('Dim s\\ns = \"x\" & \"y\"', 's & \"z\"')", "xyz"},
      {"runvb('If (', 'a')", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    ThreadRun run =
        RunScript(u"var secret = 1; lg('[' + " + Utf8ToText(c.call) + u" + ']');", u"snippet");
    EXPECT_EQ(run.log, Lines{"[" + std::string(c.value) + "]"});
  }
}

TEST_F(DoScriptSubThreadTest, StoppingTheThreadStopsItsSnippet) {
  ThreadRun run;
  auto* thread = new TDoScripter(u"lg('start'); runjs('while (true) {}', '1'); lg('after');", u"t",
                                 u"", u"", nullptr);
  Watch(thread, run);
  thread->Start();
  ASSERT_TRUE(main_.RunUntil([&] { return !run.log.empty(); }, std::chrono::seconds(20)));
  thread->Stop();
  Finish(run);
  EXPECT_TRUE(run.by_stop);
  EXPECT_EQ(run.log, Lines{"start"});
}

}  // namespace
}  // namespace leafcast::testing
