/*
 * Tests QueuedMainThread, which runs tasks from other threads on the thread that pumps it with
 * RunUntil. Invoke from a worker blocks until the pump runs the task and reports whether it ran;
 * on the main thread itself it runs the task inline. Close releases waiting callers with false and
 * refuses later ones, timers tick only while enabled and pumped, and with no main thread installed
 * InvokeOnMainThread runs tasks on the caller.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/script_thread/queued_main_thread.h"

namespace leafcast {
namespace {

using namespace std::chrono_literals;

TEST(QueuedMainThreadTest, InvokeRunsOnTheMainThreadAndWaits) {
  QueuedMainThread main;
  std::thread::id ran_on;
  std::atomic<int> result{-1};
  std::thread worker([&] {
    bool ran = main.Invoke([&] { ran_on = std::this_thread::get_id(); });
    result = ran ? 1 : 0;
  });
  // RunUntil pumps queued tasks here until the predicate holds or 10 s pass, so it returns true
  // only after the worker's Invoke has come back.
  EXPECT_TRUE(main.RunUntil([&] { return result.load() != -1; }, 10s));
  worker.join();
  EXPECT_EQ(result.load(), 1);
  // The task ran on the test thread, not the worker, because this is where the queue was pumped.
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  bool inline_ran = false;
  // On the main thread itself Invoke runs the task at once and returns true, with no pump needed.
  EXPECT_TRUE(main.Invoke([&] { inline_ran = true; }));
  EXPECT_TRUE(inline_ran);
}

TEST(QueuedMainThreadTest, CloseLetsWaitingCallersGoWithoutRunningTheirTasks) {
  QueuedMainThread main;
  std::atomic<bool> ran{false};
  std::atomic<int> result{-1};
  std::thread worker([&] { result = main.Invoke([&] { ran = true; }) ? 1 : 0; });
  // Close is repeated in the loop so it takes effect whether or not the worker has queued its task
  // yet; the loop ends once Invoke has returned.
  while (result.load() == -1) {
    std::this_thread::sleep_for(5ms);
    main.Close();
  }
  worker.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(ran.load());
  // After Close a new caller is refused at once: Invoke returns false without running the task, so
  // join does not hang.
  std::thread later([&] { result = main.Invoke([&] { ran = true; }) ? 1 : 0; });
  later.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(ran.load());
}

TEST(QueuedMainThreadTest, TimersTickOnlyWhileEnabled) {
  QueuedMainThread main;
  int ticks = 0;
  auto timer = main.CreateTimer(5, [&] { ++ticks; });
  // A fresh timer gives no ticks over 30 ms of pumping, so timers start disabled.
  main.RunUntil([] { return false; }, 30ms);
  EXPECT_EQ(ticks, 0);
  timer->SetEnabled(true);
  EXPECT_TRUE(main.RunUntil([&] { return ticks >= 3; }, 10s));
  timer->SetEnabled(false);
  int seen = ticks;
  // Once disabled, further pumping leaves the count where it was.
  main.RunUntil([] { return false; }, 30ms);
  EXPECT_EQ(ticks, seen);
}

TEST(MainThreadTest, WithoutAMainThreadTasksRunOnTheCaller) {
  // Clearing the global main thread makes InvokeOnMainThread run the task synchronously on the
  // calling thread and return true.
  SetMainThread(nullptr);
  std::thread::id ran_on;
  EXPECT_TRUE(InvokeOnMainThread([&] { ran_on = std::this_thread::get_id(); }));
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace leafcast
