/*
 * Tests TScriptManage, which lists script threads, gives each a task id, looks them up and stops
 * them, runs a speed timer while any thread is listed, and reports ended threads through
 * OnRunOver. The fixture adds threads that are never started and ends them with DoScriptOver
 * before deleting them; those still idle at teardown are deleted there. Other tests start real
 * threads and pump the main thread until the manager's callbacks have fired, and the last one lets
 * a thread outlive its manager.
 */
#include "runtime/script_thread/script_manage.h"

#include <gtest/gtest.h>

#include "script_thread_fixture.h"
#include "text/app_path.h"

namespace leafcast::testing {
namespace {

using Lines = std::vector<std::string>;

class ScriptManageTest : public ScriptThreadTest {
 protected:
  // A listed thread that is never started; deleting it unlists it.
  TSScripter* AddIdle(const Text& name = u"idle") {
    auto* t = new TSScripter(u"", name, u"", u"", nullptr);
    idle_.push_back(t);
    return manage_.AddScript(t);
  }
  void End(TSScripter* t) {
    // DoScriptOver unlists the thread before it is deleted, and removing it from idle_ keeps
    // TearDown from deleting it twice.
    manage_.DoScriptOver(*t);
    std::erase(idle_, t);
    delete t;
  }
  void TearDown() override {
    for (auto* t : idle_) delete t;
    idle_.clear();
    ScriptThreadTest::TearDown();
  }

  TScriptManage manage_;
  std::vector<TSScripter*> idle_;
};

TEST_F(ScriptManageTest, TaskIdsFollowTheCountAndTheHighestListedId) {
  // A new id is one more than the larger of the listed count and the highest listed id, so a freed
  // id comes back only when it was the highest.
  auto* t1 = AddIdle();
  auto* t2 = AddIdle();
  auto* t3 = AddIdle();
  EXPECT_EQ(t1->TaskID(), 1);
  EXPECT_EQ(t2->TaskID(), 2);
  EXPECT_EQ(t3->TaskID(), 3);
  End(t3);
  EXPECT_EQ(AddIdle()->TaskID(), 3);  // count 2 + 1, highest 2 + 1
  End(t2);
  EXPECT_EQ(AddIdle()->TaskID(), 4);  // ids 1 and 3 left
  End(t1);
  // Iterates a copy because End erases from idle_.
  for (auto* t : std::vector<TSScripter*>(idle_)) {
    if (t->TaskID() != 4) End(t);
  }
  ASSERT_EQ(manage_.ScriptCount(), 1);
  EXPECT_EQ(AddIdle()->TaskID(), 5);
}

TEST_F(ScriptManageTest, LooksThreadsUpAndStopsThemByTaskId) {
  auto* a = AddIdle(u"a");
  auto* b = AddIdle(u"b");
  auto* b2 = AddIdle(u"b");
  // An unknown id gives an empty name; by name the first match wins, case counts, and no match
  // gives 0.
  EXPECT_EQ(manage_.GetThreadName(2), u"b");
  EXPECT_EQ(manage_.GetThreadName(9), u"");
  EXPECT_EQ(manage_.GetThreadID(u"b"), 2);
  EXPECT_EQ(manage_.GetThreadID(u"B"), 0);
  EXPECT_EQ(manage_.GetThreadID(u"x"), 0);
  // An unknown id stops nothing, a known id stops only its thread, and -1 stops every listed one.
  manage_.StopScript(7);
  EXPECT_FALSE(a->Terminated() || b->Terminated() || b2->Terminated());
  manage_.StopScript(2);
  EXPECT_TRUE(b->Terminated());
  EXPECT_FALSE(a->Terminated() || b2->Terminated());
  manage_.StopScript(-1);
  EXPECT_TRUE(a->Terminated() && b2->Terminated());
}

TEST_F(ScriptManageTest, SpeedTimerRunsOnlyWhileThreadsAreListed) {
  std::vector<std::string> reports;
  manage_.SetOnShowSpeed([&](TSScripter& t, const Text& speed, double progress) {
    reports.push_back(TextToUtf8(t.ThreadName() + u" " + speed + u" ") + std::to_string(progress));
  });
  EXPECT_FALSE(manage_.SpeedTimerRunning());
  manage_.DoShowSpeed();
  EXPECT_TRUE(reports.empty());
  auto* a = AddIdle(u"a");
  auto* b = AddIdle(u"b");
  EXPECT_TRUE(manage_.SpeedTimerRunning());
  a->SetWrokSpeed(u"1.50KB/S");
  a->SetWrokProgress(25);
  b->SetWrokProgress(-1);
  // Each timer tick reports every listed thread with its speed text and progress; b has no speed
  // set, so its text is empty.
  main_.RunUntil([&] { return reports.size() >= 2; }, std::chrono::seconds(5));
  EXPECT_EQ(reports, (Lines{"a 1.50KB/S 25.000000", "b  -1.000000"}));
  End(a);
  // The timer keeps running until the last thread leaves the list.
  EXPECT_TRUE(manage_.SpeedTimerRunning());
  End(b);
  EXPECT_FALSE(manage_.SpeedTimerRunning());
  manage_.SetOnShowSpeed(nullptr);
  // Without an OnShowSpeed handler, listing a thread does not start the timer.
  AddIdle();
  EXPECT_FALSE(manage_.SpeedTimerRunning());
}

TEST_F(ScriptManageTest, EndedThreadsLeaveTheListAndReportWhetherTheyWereStopped) {
  // debug.log is written in the program folder, so that folder is pointed at the test folder.
  InitAppPath(dir_);
  std::vector<std::pair<std::string, bool>> over;
  Lines traced;
  manage_.OnRunOver = [&](TSScripter& t, bool by_user_stop) {
    over.emplace_back(TextToUtf8(t.ThreadName()), by_user_stop);
  };
  manage_.OnTraceLog = [&](TDoScript&, const Text& msg) { traced.push_back(TextToUtf8(msg)); };
  auto* quick = manage_.AddScript(new TSScripter(u"lg('abc');", u"quick", u"", u"", nullptr));
  auto* slow =
      manage_.AddScript(new TSScripter(u"lg('中'); sleep(60000);", u"slow", u"", u"", nullptr));
  quick->Start();
  slow->Start();
  ASSERT_TRUE(main_.RunUntil([&] { return traced.size() == 2; }, std::chrono::seconds(20)));
  // Only the thread stopped through the manager reports a user stop; quick ended by itself.
  manage_.StopScript(manage_.GetThreadID(u"slow"));
  ASSERT_TRUE(main_.RunUntil([&] { return over.size() == 2; }, std::chrono::seconds(20)));
  EXPECT_EQ(manage_.ScriptCount(), 0);
  std::sort(over.begin(), over.end());
  EXPECT_EQ(over, (std::vector<std::pair<std::string, bool>>{{"quick", false}, {"slow", true}}));
  std::sort(traced.begin(), traced.end());
  EXPECT_EQ(traced, (Lines{"abc", "中"}));
  std::string log = ReadBytes(dir_ / "debug.log");
  // The threads may log in either order; each line is stored as GBK and ends in CRLF.
  EXPECT_TRUE(log == "abc\r\n\xD6\xD0\r\n" || log == "\xD6\xD0\r\nabc\r\n") << log;
  // Waits until no TDoScript is alive, so no thread outlives the test.
  ASSERT_TRUE(main_.RunUntil([] { return TDoScript::LiveCount() == 0; }, std::chrono::seconds(20)));
  InitAppPath("");
}

TEST_F(ScriptManageTest, IncludeFoldersComeFromTheHandlerOrIncludePathTxt) {
  std::vector<Text> folders{u"stale"};
  manage_.DoIncludePath(nullptr);
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  // With no handler and no include_path.txt in the working folder, the stale list is cleared.
  manage_.DoIncludePath(&folders);
  EXPECT_TRUE(folders.empty());
  Write("include_path.txt", "\xEF\xBB\xBFlib\r\n\r\n中/units\n");
  // Each non-empty line becomes a folder: CRLF and LF both end a line, and the leading mark bytes
  // are not part of the first folder.
  manage_.DoIncludePath(&folders);
  EXPECT_EQ(folders, (std::vector<Text>{u"lib", T("中/units")}));
  manage_.OnIncludePath = [](std::vector<Text>& s) { s.push_back(u"from handler"); };
  // A handler takes over from the file, and the list is cleared before it runs.
  manage_.DoIncludePath(&folders);
  EXPECT_EQ(folders, std::vector<Text>{u"from handler"});
  std::filesystem::current_path(cwd);
}

TEST_F(ScriptManageTest, AThreadMayOutliveItsManager) {
  ThreadRun run;
  {
    TScriptManage manage;
    auto* t =
        manage.AddScript(new TSScripter(u"sleep(60000); lg('never');", u"t", u"", u"", nullptr));
    t->Start();
  }  // stops the thread and lets go of it
  // A thread started after the manager is gone still runs normally, so that teardown left the
  // shared runtime usable.
  auto* other = new TDoScripter(u"lg('still fine');", u"o", u"", u"", nullptr);
  Watch(other, run);
  other->Start();
  Finish(run);
  EXPECT_EQ(run.log, Lines{"still fine"});
}

}  // namespace
}  // namespace leafcast::testing
