// The script running on a thread (Current) and the interrupt hook.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "runtime/fs_script.h"

namespace leafcast {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until `ready` holds.
template <typename Pred>
bool WaitFor(Pred ready) {
  // Polls every 5 ms for at most 2000 tries, about ten seconds, then checks once more, so a
  // condition met during the last sleep still counts.
  for (int i = 0; i < 2000 && !ready(); ++i) std::this_thread::sleep_for(5ms);
  return ready();
}

// A compile failure returns kError without calling Execute, so nothing in the text runs.
TfsRunResult RunText(TfsScript& script, const char* source) {
  script.Lines = T(source);
  if (!script.Compile()) return TfsRunResult::kError;
  return script.Execute();
}

// Current names the innermost script in each phase. It is outer while its #include unit is fetched
// and while it runs, inner while inner runs nested inside a host call made by outer, and outer
// again for functions called later through Find. It is null before and after.
TEST(TfsScriptCurrentTest, IsTheInnermostScriptCompilingRunningOrCalled) {
  TfsScript global;
  TfsScript outer;
  TfsScript inner;
  outer.SetParent(&global);
  inner.SetParent(&global);
  const std::map<TfsScript*, Text> names{{&outer, u"outer"}, {&inner, u"inner"}};
  // Only outer and inner are in the map, so map::at would throw if Current ever returned the
  // global unit, and null prints as "none".
  auto name_of = [&](TfsScript* s) { return s ? names.at(s) : Text(u"none"); };
  std::vector<Text> seen;
  // Registered on the global unit, as the function library is.
  global.AddMethod(u"procedure who;", [&](void*, const Text&, const Text&, TfsMethodCall&) {
    seen.push_back(name_of(TfsScript::Current()));
    return Variant();
  });
  global.AddMethod(u"procedure runinner;", [&](void*, const Text&, const Text&, TfsMethodCall&) {
    EXPECT_EQ(RunText(inner, "who();"), TfsRunResult::kDone);
    return Variant();
  });
  outer.OnGetUnit = [&](TfsScript&, const Text&, Text& text) {
    seen.push_back(u"unit:" + name_of(TfsScript::Current()));
    text = u"function fromunit() { who(); }";
    return true;
  };
  EXPECT_EQ(TfsScript::Current(), nullptr);
  // The #include makes OnGetUnit run during Compile, which gives the first entry, "unit:outer".
  // The main body then logs outer, then inner through runinner, then outer again.
  ASSERT_EQ(RunText(outer, "#include \"u\"\nwho(); runinner(); who();\nfunction f() { who(); }"),
            TfsRunResult::kDone)
      << TextToUtf8(outer.ErrorMsg());
  EXPECT_EQ(TfsScript::Current(), nullptr);
  // Called after Execute has returned, both f and the included fromunit still see outer as
  // Current.
  outer.Find(u"f")->Call();
  outer.Find(u"fromunit")->Call();
  EXPECT_EQ(seen,
            (std::vector<Text>{u"unit:outer", u"outer", u"inner", u"outer", u"outer", u"outer"}));
  EXPECT_EQ(TfsScript::Current(), nullptr);
}

// Find resolves host names regardless of case, and resolves the script function Mine when asked
// for 'mine'. Variables v and w are found but are not procedures, and an unknown name gives
// nothing, so only declared script functions report IsScriptProc.
TEST(TfsScriptCurrentTest, FindTellsScriptProceduresFromHostNames) {
  TfsScript global;
  TfsScript script;
  script.SetParent(&global);
  global.AddMethod(u"function split(s:string):string",
                   [](void*, const Text&, const Text&, TfsMethodCall&) { return Variant(); });
  std::vector<Text> kinds;
  global.AddMethod(u"procedure kind(name:string);",
                   [&](void*, const Text&, const Text&, TfsMethodCall& call) {
                     auto item = TfsScript::Current()->Find(VariantToText(call.GetVParam(0)));
                     kinds.push_back(!item ? u"none" : item->IsScriptProc() ? u"proc" : u"other");
                     return Variant();
                   });
  ASSERT_EQ(
      RunText(script,
              "var v = 1; let w = 2; function Mine(a, b = 3) {}\n"
              "kind('split'); kind('SPLIT'); kind('mine'); kind('v'); kind('W'); kind('nope');"),
      TfsRunResult::kDone)
      << TextToUtf8(script.ErrorMsg());
  EXPECT_EQ(kinds, (std::vector<Text>{u"other", u"other", u"proc", u"other", u"other", u"none"}));
  // The parameter b, which has a default, still counts, giving two.
  EXPECT_EQ(script.Find(u"mine")->Count(), 2);
}

// The loop calls no host function, so the hook can only be reached through the engine's own
// interrupt check. The hook ends the loop by calling finish(true) through Find, looked up as
// 'FINISH'.
TEST(TfsScriptInterruptTest, TheHookRunsInsideALoopThatCallsNoHostFunction) {
  TfsScript script;
  std::atomic<int> calls{0};
  script.OnInterrupt = [&](TfsScript& s) {
    ++calls;
    auto finish = s.Find(u"FINISH");
    ASSERT_TRUE(finish);
    finish->Param(0) = Variant(true);
    finish->Call();
  };
  std::thread other([&] {
    // The request is only made once the script is running, after a wait long enough for optimised
    // code.
    ASSERT_TRUE(WaitFor([&] { return script.IsRunning(); }));
    // Long enough for the loop to be compiled by the optimising compiler.
    std::this_thread::sleep_for(300ms);
    script.RequestInterrupt();
  });
  EXPECT_EQ(RunText(script, "var done = false; function finish(v) { done = v; } while (!done) {}"),
            TfsRunResult::kDone);
  other.join();
  // One request gives exactly one hook call.
  EXPECT_EQ(calls.load(), 1);
}

// A request made before Execute is kept and served once the run starts, or the loop below would
// never end.
TEST(TfsScriptInterruptTest, ARequestBeforeTheRunIsServedWhenItStarts) {
  TfsScript script;
  script.OnInterrupt = [](TfsScript& s) { s.Find(u"finish")->Call(); };
  script.RequestInterrupt();
  EXPECT_EQ(
      RunText(script, "var done = false; function finish() { done = true; } while (!done) {}"),
      TfsRunResult::kDone);
}

// The first hook call runs hold(), which loops through interrupt checks while a second request
// arrives. The hook must not start again inside itself, so most stays 1. It runs a second time
// after the first call returns, and that second call ends the main loop.
TEST(TfsScriptInterruptTest, TheHookIsNotReenteredAndARequestMeanwhileIsServedAfterIt) {
  TfsScript script;
  std::atomic<bool> in_hook{false}, go{false};
  int calls = 0, depth = 0, most = 0;
  script.AddMethod(u"function go:boolean", [&](void*, const Text&, const Text&, TfsMethodCall&) {
    return Variant(go.load());
  });
  script.OnInterrupt = [&](TfsScript& s) {
    most = std::max(most, ++depth);
    if (++calls == 1) {
      in_hook = true;
      s.Find(u"hold")->Call();  // loops, passing interrupt checks
    } else {
      s.Find(u"finish")->Call();
    }
    --depth;
  };
  std::thread other([&] {
    ASSERT_TRUE(WaitFor([&] { return script.IsRunning(); }));
    // The order is request, wait until inside the hook, request again, sleep so several checks
    // pass, then set go to release hold.
    script.RequestInterrupt();
    ASSERT_TRUE(WaitFor([&] { return in_hook.load(); }));
    script.RequestInterrupt();
    std::this_thread::sleep_for(20ms);
    go = true;
  });
  EXPECT_EQ(RunText(script,
                    "var done = false; function finish() { done = true; }"
                    "function hold() { while (!go()) {} } while (!done) {}"),
            TfsRunResult::kDone);
  other.join();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(most, 1);
}

// Terminate during a hook that spins forever makes the hook's Call throw a ScriptError marked
// stopped. The hook rethrows it, Execute reports kStopped, and the object still runs afterwards.
TEST(TfsScriptInterruptTest, TerminateWinsOverAHookThatNeverEnds) {
  TfsScript script;
  std::atomic<bool> in_hook{false};
  bool call_stopped = false;
  script.OnInterrupt = [&](TfsScript& s) {
    in_hook = true;
    try {
      s.Find(u"spin")->Call();
    } catch (const ScriptError& e) {
      call_stopped = e.stopped();
      throw;
    }
  };
  std::thread other([&] {
    ASSERT_TRUE(WaitFor([&] { return script.IsRunning(); }));
    script.RequestInterrupt();
    ASSERT_TRUE(WaitFor([&] { return in_hook.load(); }));
    script.Terminate();
  });
  EXPECT_EQ(RunText(script, "function spin() { while (true) {} } while (true) {}"),
            TfsRunResult::kStopped);
  other.join();
  EXPECT_TRUE(call_stopped);
  // The script object is usable again afterwards.
  EXPECT_EQ(RunText(script, "var x = 1;"), TfsRunResult::kDone);
}

}  // namespace
}  // namespace leafcast
