/*
 * Tests script threads run against the main thread's loop. The cases cover where a script's source
 * comes from, include lookup, typed start variables and how compile and run errors become log
 * lines. They also cover stopping a thread while it is busy, sleeping or downloading, the end
 * callback a sub-thread triggers in its parent, stopping a parent with sub-threads, and reading
 * variables once a script ends. Each test builds a TDoScripter and passes it to Watch, which
 * collects its log and result into a ThreadRun. Host methods are added through OnAddMethod before
 * Start, and the test then waits through main_ or Finish.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "runtime/script_thread/protected_script.h"
#include "runtime/script_thread/script_list_lock.h"
#include "script_thread_fixture.h"
#include "support/raw_server.h"
#include "text/gzip.h"

namespace leafcast::testing {
namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// `fetch(url)`: one GET through the thread's request object; "failed" when
// the request fails.
void AddFetch(TDoScript& thread) {
  // The lambdas capture the thread by reference, so the TDoScript must outlive every script call
  // to fetch. Any exception from the GET is turned into the string "failed" rather than a script
  // error.
  thread.OnAddMethod = [&thread](TfsScript& script) {
    script.AddMethod(u"function fetch(url:string):string",
                     [&thread](void*, const Text&, const Text&, TfsMethodCall& call) -> Variant {
                       Bytes body;
                       try {
                         thread.HttpGet().Get(VariantToText(call.GetVParam(0)), body);
                       } catch (const std::exception&) {
                         return Text(u"failed");
                       }
                       // The response body is decoded as UTF-8 before it reaches the script.
                       return Utf8ToText(body);
                     });
  };
}

class DoScriptTest : public ScriptThreadTest {};

TEST_F(DoScriptTest, SourceIsAFileWhenOneExistsElseTheScriptText) {
  const std::string script = "lg('from ' + _ThreadName);";
  auto plain = Write("plain.dst", script);
  auto packed = Write("packed.dst", GzipCompress(script));
  // The plain, gzip-compressed and ProtectScriptText files hold the same script, and each must log
  // the same line, so loading accepts all three forms.
  auto guarded = Write("guarded.dst", ProtectScriptText(Utf8ToText(script)).value());
  auto utf8 = Write("utf8.dst", "lg('中文');");
  struct Case {
    Text source;
    Lines log;
  };
  // The first case is script text: no file has that name, so it runs as written.
  const Case cases[] = {
      {u"lg('from ' + _ThreadName);", {"from t"}}, {Utf8ToText(plain.string()), {"from t"}},
      {Utf8ToText(packed.string()), {"from t"}},   {Utf8ToText(guarded.string()), {"from t"}},
      {Utf8ToText(utf8.string()), {"中文"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.source));
    ThreadRun run = RunScript(c.source);
    EXPECT_EQ(run.log, c.log);
    EXPECT_EQ(run.result, ScriptRunResult::kDone);
  }
}

TEST_F(DoScriptTest, LoadFileLooksInIncludeFoldersOnlyForNamesWithoutColon) {
  Write("lib/inc.dst", "lg(_ScriptPath);");
  ThreadRun run;
  auto* thread = new TDoScripter(u"lg('unchanged');", u"t", u"", u"", nullptr);
  Watch(thread, run);
  // Include folders are set on the scripter directly here, while ErrorsBecomeOneLogLine supplies
  // them through OnIncludePath.
  thread->Scripter().IncludePath = {DirText() + u"/lib"};
  thread->LoadFile(u"inc.dst");
  EXPECT_EQ(thread->NowFilePath(), DirText() + u"/lib/inc.dst");
  thread->LoadFile(u"x:inc.dst");  // never looked up; a missing file keeps Source
  EXPECT_EQ(thread->NowFilePath(), u"x:inc.dst");
  // Source still holds the text loaded from lib/inc.dst. _ScriptPath follows the last LoadFile
  // call, so the run logs "x:inc.dst".
  EXPECT_EQ(thread->Source(), u"lg(_ScriptPath);");
  thread->Start();
  Finish(run);
  EXPECT_EQ(run.log, Lines{"x:inc.dst"});
}

TEST_F(DoScriptTest, InitVariablePairsAreTypedByTheirValue) {
  ThreadRun run = RunScript(
      u"lg(typeof A + ' ' + A); lg(typeof B + ' ' + B); lg(typeof C + ' ' + C);"
      u"lg(typeof D); lg(typeof E + ' ' + E); lg(_ScriptPath == '');",
      u"t", [](TDoScript& t) {
        // Entries alternate between name and value. A becomes a number, B a boolean and C a
        // string, the empty Variant leaves D undefined, and 2.5 arrives as the string '2.5'. No
        // file was loaded, so _ScriptPath is empty.
        t.InitVariable = VariantArray{Text(u"A"), int32_t{5}, Text(u"B"), true,       Text(u"C"),
                                      Text(u"x"), Text(u"D"), Variant(),  Text(u"E"), 2.5};
      });
  EXPECT_EQ(run.log,
            (Lines{"number 5", "boolean true", "string x", "undefined", "string 2.5", "True"}));
}

TEST_F(DoScriptTest, ErrorsBecomeOneLogLine) {
  Write("bad_unit.js", "var x = ;\n");
  Write("uses_bad.js", "#include \"bad_unit.js\"\nlg(1);\n");
  struct Case {
    Text source;
    Text name;
    std::string line;
    ScriptRunResult result;
  };
  // The first log line is checked by prefix. Compile errors give exactly one line that starts with
  // the thread name, and the include cases name the unit. A runtime error keeps the output written
  // before it, and the error text follows as a second line.
  const Case cases[] = {
      {u"#language Pascal\nbegin\n  lg(1)\n  lg(2);\nend.", u"do_search",
       "do_search:';' expected, 在第 4 行,第 3 个字符", ScriptRunResult::kCompileError},
      {u"#include \"bad_unit.js\"\nlg(1);", u"inc",
       "inc - bad_unit.js:", ScriptRunResult::kCompileError},
      {u"#include \"nope.js\"\nlg(1);", u"miss", "nope.js：单元不存在！请检查",
       ScriptRunResult::kCompileError},
      {u"lg('a'); throw new Error('boom'); lg('b');", u"rt", "a", ScriptRunResult::kRunError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.name));
    ThreadRun run = RunScript(c.source, c.name, [&](TDoScript& t) {
      // Adding the test folder lets bad_unit.js be found, while nope.js is still missing.
      t.OnIncludePath = [&](std::vector<Text>& folders) { folders.push_back(DirText()); };
    });
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log[0].rfind(c.line, 0), 0u) << run.log[0];
    EXPECT_EQ(run.result, c.result);
    if (c.result == ScriptRunResult::kRunError) {
      ASSERT_EQ(run.log.size(), 2u);
      EXPECT_NE(run.log[1].find("boom"), std::string::npos) << run.log[1];
    } else {
      EXPECT_EQ(run.log.size(), 1u);
    }
  }
}

TEST_F(DoScriptTest, StopEndsTheScriptWhereverItWaits) {
  struct Case {
    const char* what;
    Text source;
  };
  // Three ways a script can be waiting: a loop with no host calls, a long sleep, and a loop of
  // host calls. Stop must end each of them.
  const Case cases[] = {
      {"busy loop", u"lg('in'); var n = 0; while (true) { n++; } lg('never');"},
      {"sleep", u"lg('in'); sleep(60000); lg('never');"},
      {"host calls", u"lg('in'); while (true) { IsStop(); } lg('never');"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadRun run;
    auto* thread = new TDoScripter(c.source, u"t", u"", u"", nullptr);
    Watch(thread, run);
    thread->Start();
    // Waiting for 'in' makes Stop arrive while the script is inside its wait, not before it
    // starts.
    ASSERT_TRUE(main_.RunUntil([&] { return !run.log.empty(); }, std::chrono::seconds(20)));
    {
      std::lock_guard lock(ScriptListLock());
      // Stop must return and end the thread while the caller holds ScriptListLock.
      thread->Stop();
    }
    Finish(run, std::chrono::seconds(5));
    EXPECT_EQ(run.log, Lines{"in"});
    EXPECT_TRUE(run.by_stop);
    EXPECT_EQ(run.result, ScriptRunResult::kStopped);
  }
}

TEST_F(DoScriptTest, StoppingADownloadEndsTheThreadAtOnce) {
  // The server reads the request and then stalls, so the GET never gets a reply.
  RawServer server([](RawConnection& c) { c.ReadRequest(), c.Stall(600000); });  // never answers
  ThreadRun run;
  auto* thread = new TDoScripter(u"lg(fetch(url)); lg('never');", u"t", u"", u"", nullptr);
  Watch(thread, run);
  AddFetch(*thread);
  thread->InitVariable = VariantArray{Text(u"url"), Utf8ToText(server.Url("/slow"))};
  thread->Start();
  // Waiting until the server has the request makes Stop arrive while the GET is pending.
  ASSERT_TRUE(main_.RunUntil([&] { return !server.Requests().empty(); }, std::chrono::seconds(20)));
  auto stopped_at = Clock::now();
  thread->Stop();
  ASSERT_TRUE(main_.RunUntil([&] { return run.over; }, std::chrono::seconds(5)));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped_at);
  // Stop must end the thread within 100 ms even though the download never completes.
  EXPECT_LT(took.count(), 100);
  Finish(run);
  EXPECT_TRUE(run.log.empty());  // the script ends before the statement after the download
  EXPECT_TRUE(run.by_stop);
}

TEST_F(DoScriptTest, EndCallbackRunsInTheParentBeforeTheSubThreadLeavesItsList) {
  ThreadRun parent_run, sub_run;
  auto* parent = new TDoScripter(
      u"var got = '';"
      u"function onover(t) { got = TDoScripter(t).ThreadName + '=' + "
      u"TDoScripter(t).VARS('result'); "
      u"  lg('listed ' + subcount()); }"
      u"startsub(); for (var i = 0; i < 4000 && got == ''; i++) sleep(5);"
      u"for (var i = 0; i < 4000 && subcount() > 0; i++) sleep(1);"
      u"lg(got); lg('left ' + subcount());",
      u"parent", u"", u"", nullptr);
  Watch(parent, parent_run);
  // The fourth argument names the parent function called when this thread ends. AddSubThread puts
  // the sub into the list that subcount reads through AllThread.
  auto* sub = new TDoScripter(u"var result = 6 * 7;", u"job1", u"", u"onover", parent);
  Watch(sub, sub_run);
  parent->AddSubThread(sub);
  parent->OnAddMethod = [parent, sub](TfsScript& script) {
    script.AddMethod(u"function subcount:integer",
                     [parent](void*, const Text&, const Text&, TfsMethodCall&) -> Variant {
                       return static_cast<int32_t>(parent->AllThread().size());
                     });
    // The sub-thread starts from the running parent script, as runthread does.
    script.AddMethod(u"procedure startsub",
                     [sub](void*, const Text&, const Text&, TfsMethodCall&) -> Variant {
                       sub->Start();
                       return Variant();
                     });
  };
  parent->Start();
  Finish(parent_run);
  ASSERT_TRUE(sub_run.over);
  // "listed 1" shows the callback runs while the sub-thread is still in the parent's list, and
  // "left 0" shows it is removed afterwards. The callback reads the sub's result variable, 6 * 7 =
  // 42.
  EXPECT_EQ(parent_run.log, (Lines{"listed 1", "job1=42", "left 0"}));
  EXPECT_FALSE(sub_run.by_stop);
}

TEST_F(DoScriptTest, StoppingAParentStopsItsSubThreadsAndSkipsTheirCallbacks) {
  ThreadRun parent_run, first_run, second_run;
  auto* parent = new TDoScripter(u"function onover(t) { lg('callback'); } lg('in'); sleep(60000);",
                                 u"parent", u"", u"", nullptr);
  Watch(parent, parent_run);
  auto* first = new TDoScripter(u"lg('a'); sleep(60000);", u"a", u"", u"onover", parent);
  auto* second = new TDoScripter(u"lg('b'); while (true) {}", u"b", u"", u"onover", parent);
  Watch(first, first_run);
  Watch(second, second_run);
  parent->AddSubThread(first);
  parent->AddSubThread(second);
  parent->Start();
  first->Start();
  second->Start();
  // Every thread must have logged first, so all three are running when the parent is stopped.
  ASSERT_TRUE(main_.RunUntil(
      [&] { return !parent_run.log.empty() && !first_run.log.empty() && !second_run.log.empty(); },
      std::chrono::seconds(20)));
  {
    std::lock_guard lock(ScriptListLock());
    parent->Stop();
  }
  Finish(parent_run);
  ASSERT_TRUE(
      main_.RunUntil([&] { return first_run.over && second_run.over; }, std::chrono::seconds(5)));
  // Only 'in' is logged, so stopping the parent runs no onover for either sub-thread, and both
  // subs end by stop.
  EXPECT_EQ(parent_run.log, Lines{"in"});
  EXPECT_TRUE(first_run.by_stop);
  EXPECT_TRUE(second_run.by_stop);
}

TEST_F(DoScriptTest, EndVariablesAreReadForTheMainThread) {
  ThreadRun run = RunScript(u"var _return = 'ok'; var _TaskID = 3;", u"t", [](TDoScript& t) {
    // "missing" is never declared, so its end value stays unassigned. The number 3 reads back as
    // the text "3".
    t.EndVariableNames = {u"_return", u"_TaskID", u"missing"};
  });
  EXPECT_EQ(VariantToText(run.end_variables[u"_return"]), u"ok");
  EXPECT_EQ(VariantToText(run.end_variables[u"_TaskID"]), u"3");
  EXPECT_TRUE(run.end_variables[u"missing"].IsUnassigned());
}

TEST_F(DoScriptTest, WithoutALogHandlerLinesAreDropped) {
  // Without Watch there is no log handler: lg, alert and stop have nowhere to send lines, and the
  // test checks only that the thread still reaches OnTerminateNotify.
  auto* thread = new TDoScripter(u"lg('x'); alert('y'); stop('z');", u"t", u"", u"", nullptr);
  bool over = false;
  thread->OnTerminateNotify = [&](TDoScript&) { over = true; };
  thread->Start();
  EXPECT_TRUE(main_.RunUntil([&] { return over; }, std::chrono::seconds(20)));
}

}  // namespace
}  // namespace leafcast::testing
