// Work handed to a script thread whose script is busy in a loop that calls no
// built-in is served at the engine's interrupt check.

#include <gtest/gtest.h>

#include "script_thread_fixture.h"

namespace leafcast::testing {
namespace {

using Lines = std::vector<std::string>;

class DoScriptInterruptTest : public ScriptThreadTest {
 protected:
  // The parent's script gets `subcount()` and `startsubs()`, which starts the
  // given sub-threads from the running script, as runthread does.
  TDoScript* Parent(const char16_t* source, ThreadRun& run, std::vector<TDoScript*>& subs) {
    auto* parent = new TDoScripter(source, u"parent", u"", u"", nullptr);
    Watch(parent, run);
    parent->OnAddMethod = [parent, &subs](TfsScript& script) {
      script.AddMethod(u"function subcount:integer",
                       [parent](void*, const Text&, const Text&, TfsMethodCall&) -> Variant {
                         return static_cast<int32_t>(parent->AllThread().size());
                       });
      script.AddMethod(u"procedure startsubs",
                       [&subs](void*, const Text&, const Text&, TfsMethodCall&) -> Variant {
                         for (TDoScript* sub : subs) sub->Start();
                         return Variant();
                       });
    };
    return parent;
  }

  TDoScript* Sub(const char16_t* source, const char16_t* name, TDoScript* parent, ThreadRun& run) {
    auto* sub = new TDoScripter(source, name, u"", u"onover", parent);
    Watch(sub, run);
    parent->AddSubThread(sub);
    return sub;
  }
};

// The sub-thread ends once the loop runs as optimised code.
TEST_F(DoScriptInterruptTest, ABusyParentRunsTheEndCallbackBeforeTheSubThreadLeaves) {
  ThreadRun parent_run, sub_run;
  std::vector<TDoScript*> subs;
  TDoScript* parent = Parent(
      u"var done = false, listed = -1, who = '';"
      u"function onover(t) { listed = subcount(); who = TDoScripter(t).ThreadName; done = true; }"
      u"startsubs();"
      u"while (!done) {}"
      u"lg(who + ' listed ' + listed);"
      u"for (var i = 0; i < 4000 && subcount() > 0; i++) sleep(1);"
      u"lg('left ' + subcount());",
      parent_run, subs);
  subs.push_back(Sub(u"sleep(300); var result = 42;", u"job1", parent, sub_run));
  parent->Start();
  Finish(parent_run);
  ASSERT_TRUE(sub_run.over);
  EXPECT_EQ(parent_run.log, (Lines{"job1 listed 1", "left 0"}));
  EXPECT_EQ(parent_run.result, ScriptRunResult::kDone);
  EXPECT_FALSE(sub_run.by_stop);
}

TEST_F(DoScriptInterruptTest, ACallbackRunsToItsEndBeforeTheNextOneStarts) {
  ThreadRun parent_run, quick_run, slow_run;
  std::vector<TDoScript*> subs;
  // The first callback spins long enough for the second sub-thread to end
  // meanwhile; its interrupt checks must not start the second one inside it.
  TDoScript* parent = Parent(
      u"var depth = 0, most = 0, count = 0, order = '';"
      u"function onover(t) {"
      u"  depth++; if (depth > most) most = depth;"
      u"  order += TDoScripter(t).ThreadName;"
      u"  var until = Date.now() + (count == 0 ? 300 : 0);"
      u"  while (Date.now() < until) {}"
      u"  count++; depth--;"
      u"}"
      u"startsubs();"
      u"while (count < 2) {}"
      u"lg('most ' + most + ' ' + order);",
      parent_run, subs);
  subs.push_back(Sub(u"var x = 1;", u"quick", parent, quick_run));
  subs.push_back(Sub(u"sleep(60);", u"slow", parent, slow_run));
  parent->Start();
  Finish(parent_run);
  EXPECT_EQ(parent_run.log, Lines{"most 1 quickslow"});
}

TEST_F(DoScriptInterruptTest, StopWinsOverACallbackThatNeverEnds) {
  ThreadRun parent_run, sub_run;
  std::vector<TDoScript*> subs;
  TDoScript* parent = Parent(
      u"function onover(t) { lg('in'); while (true) {} }"
      u"startsubs();"
      u"while (true) {}",
      parent_run, subs);
  subs.push_back(Sub(u"var x = 1;", u"job", parent, sub_run));
  parent->Start();
  ASSERT_TRUE(main_.RunUntil([&] { return !parent_run.log.empty(); }, std::chrono::seconds(20)));
  // The parent cannot be freed yet: its end notification needs this thread.
  parent->Stop();
  Finish(parent_run);
  ASSERT_TRUE(main_.RunUntil([&] { return sub_run.over; }, std::chrono::seconds(5)));
  EXPECT_EQ(parent_run.log, Lines{"in"});
  EXPECT_TRUE(parent_run.by_stop);
  EXPECT_EQ(parent_run.result, ScriptRunResult::kStopped);
  EXPECT_FALSE(sub_run.by_stop);
}

}  // namespace
}  // namespace leafcast::testing
