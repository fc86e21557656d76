/*
 * Runs small scripts through the ScriptThreadTest fixture to check the output builtins: the log
 * functions, alert and input, save, sleep, stop and IsStop, and the download cache and proxy
 * controls. RecordingDialogs, installed with SetScriptDialogs, answers dialogs from preset values
 * and records what each call was asked; with no dialogs installed the builtins fall back to
 * default answers. Each test reads back the run's logged lines, its result and whether it ended by
 * stop. Some tests also predefine script variables or register host methods through the setup
 * callback on the TDoScript.
 */
#include <gtest/gtest.h>

#include "runtime/script_thread/script_list_lock.h"
#include "script_thread_fixture.h"
#include "support/local_http_server.h"

namespace leafcast::testing {
namespace {

using Lines = std::vector<std::string>;

// Answers dialogs from fixed values and records what they were asked.
class RecordingDialogs : public ScriptDialogs {
 public:
  // Keeps the text as UTF-8 along with kind and buttons, then returns the preset button, so a test
  // can check both what alert passed in and how it relays the answer.
  int ShowMessage(const Text& text, MessageKind kind, MessageButtons buttons) override {
    texts.push_back(TextToUtf8(text));
    kinds.push_back(kind);
    button_sets.push_back(buttons);
    return button;
  }
  std::optional<Text> ShowInput(const Text& caption, const Text& prompt,
                                const Text& default_value) override {
    // Joins caption, prompt and default with '|' so one string holds all three; an omitted default
    // shows up as an empty last field.
    inputs.push_back(TextToUtf8(caption + u"|" + prompt + u"|" + default_value));
    // A nullopt answer is what the script sees as false.
    if (cancel) return std::nullopt;
    return default_value;
  }

  // Button id handed back by every ShowMessage until a test changes it.
  int button = kIdOk;
  bool cancel = false;
  std::vector<std::string> texts;
  std::vector<MessageKind> kinds;
  std::vector<MessageButtons> button_sets;
  std::vector<std::string> inputs;
};

class OutputBuiltinsTest : public ScriptThreadTest {};

TEST_F(OutputBuiltinsTest, LogFunctionsWriteOneLineEach) {
  ThreadRun run = RunScript(u"lg(42); echo(); print(null); LG('a'); Echo(1.5); print(true);");
  // A call with no argument and null both log an empty line, true logs as True, and differently
  // cased names such as LG and Echo still resolve.
  EXPECT_EQ(run.log, (Lines{"42", "", "", "a", "1.5", "True"}));
}

TEST_F(OutputBuiltinsTest, AlertShowsKindAndButtonsAndReturnsTheButtonPressed) {
  RecordingDialogs dialogs;
  SetScriptDialogs(&dialogs);
  struct Case {
    Text call;
    int pressed;
    MessageKind kind;
    MessageButtons buttons;
  };
  // Each row names the button the fake will press; the script logs alert's return, so that button
  // must come back. Kind 9 and button set 6 fall back to information and OK.
  const Case cases[] = {
      {u"alert('x')", kIdOk, MessageKind::kInformation, MessageButtons::kOk},
      {u"alert('x', 1, 4)", kIdNo, MessageKind::kError, MessageButtons::kYesNo},
      {u"alert('x', 2, 1)", kIdCancel, MessageKind::kWarning, MessageButtons::kOkCancel},
      {u"alert('x', 9, 2)", kIdIgnore, MessageKind::kInformation,
       MessageButtons::kAbortRetryIgnore},
      {u"alert('x', 0, 3)", kIdYes, MessageKind::kInformation, MessageButtons::kYesNoCancel},
      {u"alert('x', 0, 5)", kIdRetry, MessageKind::kInformation, MessageButtons::kRetryCancel},
      {u"alert(12, 0, 6)", kIdOk, MessageKind::kInformation, MessageButtons::kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.call));
    dialogs.button = c.pressed;
    ThreadRun run = RunScript(u"lg(" + c.call + u");");
    EXPECT_EQ(run.log, Lines{std::to_string(c.pressed)});
    EXPECT_EQ(dialogs.kinds.back(), c.kind);
    EXPECT_EQ(dialogs.button_sets.back(), c.buttons);
  }
  // The last case passed the number 12 as message, which reaches the dialog as the text 12.
  EXPECT_EQ(dialogs.texts.back(), "12");
}

TEST_F(OutputBuiltinsTest, WithoutDialogsAlertAnswersItsDefaultButtonAndInputItsDefault) {
  ThreadRun run = RunScript(
      u"lg(alert('x')); lg(alert('x', 0, 2)); lg(alert('x', 0, 4)); lg(alert('x', 0, 5));"
      u"lg(input('T', 'P', 'd'));");
  // With no dialogs installed, alert returns the default button id of each button set and input
  // returns its default text.
  EXPECT_EQ(run.log, (Lines{"1", "3", "6", "4", "d"}));
}

TEST_F(OutputBuiltinsTest, InputReturnsTheEditedTextOrFalse) {
  RecordingDialogs dialogs;
  SetScriptDialogs(&dialogs);
  ThreadRun run = RunScript(u"lg(input('T', 'P', 'd'));");
  EXPECT_EQ(run.log, Lines{"d"});
  EXPECT_EQ(dialogs.inputs, Lines{"T|P|d"});
  // Cancelling turns input's result into false; with no default given, the recorded call ends in
  // an empty field.
  dialogs.cancel = true;
  run = RunScript(u"var r = input('T', 'P'); lg(r === false);");
  EXPECT_EQ(run.log, Lines{"True"});
  EXPECT_EQ(dialogs.inputs.back(), "T|P|");
}

TEST_F(OutputBuiltinsTest, SaveWritesGbkTextAppendsAndReportsFailure) {
  Text file = DirText() + u"/sub/a.txt";
  Text blocked = DirText() + u"/file_not_folder/x.txt";
  Write("file_not_folder", "x");
  ThreadRun run = RunScript(
      u"lg(save('', 'x')); lg(save(f, 'x', true)); lg(save(f, 'x', true));"
      u"lg(save(f2, '中文')); lg(save(bad, 'x'));",
      u"t", [&](TDoScript& t) {
        // InitVariable alternates names and values, predefining f, f2 and bad as script variables.
        t.InitVariable = VariantArray{Text(u"f"),   file,   Text(u"f2"), DirText() + u"/b.txt",
                                      Text(u"bad"), blocked};
      });
  // The two appends with true build xx in a sub folder that save creates; a path whose parent is a
  // file fails and returns False.
  EXPECT_EQ(run.log, (Lines{"True", "True", "True", "True", "False"}));
  EXPECT_EQ(ReadBytes(dir_ / "sub/a.txt"), "xx");
  // The non-ASCII text is written in GBK form, not as UTF-8.
  EXPECT_EQ(ReadBytes(dir_ / "b.txt"), "\xD6\xD0\xCE\xC4");
}

TEST_F(OutputBuiltinsTest, SleepWaitsAndReturnsEarlyOnStop) {
  ThreadRun run;
  // The thread is driven by hand rather than through RunScript so the test can stop it while it
  // sleeps. sleep(0) and sleep(-5) must return at once, and sleep(30) must last at least 29 ms,
  // allowing 1 ms of slack.
  auto* thread = new TDoScripter(
      u"var t0 = Date.now(); sleep(0); sleep(-5); lg(Date.now() - t0 < 50);"
      u"t0 = Date.now(); sleep(30); lg(Date.now() - t0 >= 29); lg('waiting'); sleep(60000);",
      u"t", u"", u"", nullptr);
  Watch(thread, run);
  thread->Start();
  // Three lines mean the script has reached, or is about to reach, its 60 s sleep.
  ASSERT_TRUE(main_.RunUntil([&] { return run.log.size() == 3; }, std::chrono::seconds(20)));
  auto stopped_at = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(ScriptListLock());
    thread->Stop();
  }
  Finish(run, std::chrono::seconds(5));
  // Ending within 2 s of Stop shows sleep(60000) returned early rather than running out.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, std::chrono::seconds(2));
  EXPECT_EQ(run.log, (Lines{"True", "True", "waiting"}));
}

TEST_F(OutputBuiltinsTest, StopLogsItsMessageAndEndsTheScriptAtTheNextStatement) {
  struct Case {
    Text source;
    Lines log;
  };
  // stop logs its message, but with no argument or null it logs nothing while 0 still logs 0;
  // nothing after it logs, not even a finally block.
  const Case cases[] = {
      {u"lg(IsStop()); stop('done'); lg('never');", {"False", "done"}},
      {u"stop(); lg('never');", {}},
      {u"stop(null); lg('never');", {}},
      {u"stop(0); lg('never');", {"0"}},
      {u"try { stop('x'); } finally { lg('finally'); }", {"x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.source));
    ThreadRun run = RunScript(c.source);
    EXPECT_EQ(run.log, c.log);
    // Every case counts as ended by stop with result kStopped, with or without a message.
    EXPECT_TRUE(run.by_stop);
    EXPECT_EQ(run.result, ScriptRunResult::kStopped);
  }
}

TEST_F(OutputBuiltinsTest, IsStopIsTrueInCodeThatStillRunsAfterAStop) {
  // A host function that stops the thread and then asks the script back; the
  // script itself never sees the answer, so the test keeps it.
  Variant before = Text(u"not asked");
  Variant after = Text(u"not asked");
  ThreadRun run = RunScript(u"lg(stopandask());", u"t", [&](TDoScript& t) {
    // OnAddMethod registers the host function while the engine is set up; the lambda captures t so
    // it can call the thread's own ISSTOP and Stop.
    t.OnAddMethod = [&t, &before, &after](TfsScript& script) {
      script.AddMethod(u"function stopandask:boolean",
                       [&](void*, const Text&, const Text&, TfsMethodCall& call) -> Variant {
                         // Calling ISSTOP before and after t.Stop() shows the flag changes at
                         // once, while host code is still running.
                         before = t.CallMethod(nullptr, Text(), u"ISSTOP", call);
                         t.Stop();
                         after = t.CallMethod(nullptr, Text(), u"ISSTOP", call);
                         return after;
                       });
    };
  });
  EXPECT_EQ(before, Variant(false));
  EXPECT_EQ(after, Variant(true));
  // The returned true is never logged because the script ends at its next statement after Stop.
  EXPECT_TRUE(run.log.empty());
  EXPECT_TRUE(run.by_stop);
}

TEST_F(OutputBuiltinsTest, ClearDownCacheDropsCookiesAndSetProxyRedirects) {
  std::mutex seen_mutex;
  std::vector<std::string> seen;
  // Not a text type: the server would pack it, and fetch() reads the raw body.
  const std::string type = "application/octet-stream";
  LocalHttpServer server;
  // Records each request line so the test can see which requests reached this server, the proxied
  // one included.
  server.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(seen_mutex);
    seen.push_back(req.method + " " + req.target + " " + req.version);
    // /set plants a cookie; every other path echoes the Cookie header it got, or none.
    if (req.path == "/set") {
      res.set_header("Set-Cookie", "k=v");
      res.set_content("set", type);
      return;
    }
    res.set_content(req.has_header("Cookie") ? req.get_header_value("Cookie") : "none", type);
  });
  server.Start();
  // Sets the cookie and sees it echoed, clears the cache and sees it gone, fetches an unresolvable
  // host through this server as proxy, turns the proxy off, then passes a non-numeric port.
  ThreadRun run = RunScript(
      u"fetch(base + '/set'); lg(fetch(base + '/echo')); cleardowncache(); "
      u"lg(fetch(base + '/echo'));"
      u"setproxy(true, '127.0.0.1:' + port); lg(fetch('http://site.invalid/p'));"
      u"setproxy(false); lg(fetch(base + '/echo'));"
      u"setproxy(true, '127.0.0.1:port');",
      u"t", [&](TDoScript& t) {
        t.InitVariable = VariantArray{Text(u"base"), server.Url(""), Text(u"port"),
                                      Utf8ToText(std::to_string(server.port()))};
        t.OnAddMethod = [&t](TfsScript& script) {
          // fetch GETs through the thread's own HttpGet client, so it uses that client's cookies
          // and proxy setting.
          script.AddMethod(u"function fetch(url:string):string",
                           [&t](void*, const Text&, const Text&, TfsMethodCall& call) -> Variant {
                             Bytes body;
                             t.HttpGet().Get(VariantToText(call.GetVParam(0)), body);
                             return Utf8ToText(body);
                           });
        };
      });
  ASSERT_EQ(run.log.size(), 5u);
  EXPECT_EQ(run.log[0], "k=v");
  EXPECT_EQ(run.log[1], "none");
  // The proxied request carries no cookie either, as the cache was cleared before it.
  EXPECT_EQ(run.log[2], "none");
  EXPECT_EQ(run.log[3], "none");
  EXPECT_EQ(run.result, ScriptRunResult::kRunError);  // the port is not a number
  std::lock_guard lock(seen_mutex);
  ASSERT_EQ(seen.size(), 5u);
  // Through the proxy the request line holds the absolute URL; after setproxy(false) the request
  // is direct and holds only the path.
  EXPECT_EQ(seen[3], "GET http://site.invalid/p HTTP/1.1");
  EXPECT_EQ(seen[4], "GET /echo HTTP/1.1");
}

}  // namespace
}  // namespace leafcast::testing
