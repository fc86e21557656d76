/*
 * Checks QtMainThread, which runs work on the thread of the Qt event loop. Invoke, called from a
 * worker, blocks until the loop has served the call and then returns true. Close releases waiting
 * callers with false and never runs their work. Timers from CreateTimer start disabled and tick
 * only while enabled. Each test owns a QCoreApplication and serves it with the local ServeUntil.
 */
#include "shell/qt_main_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace leafcast {
namespace {

// Serves the event loop until `done` or about five seconds have passed.
bool ServeUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  // Serving in slices of at most 5 ms means done is checked again often.
  while (!done() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // done is checked once more, so running out of time returns false.
  return done();
}

class QtMainThreadTest : public ::testing::Test {
 protected:
  // QCoreApplication keeps references to argc and argv. Declaring them before app_ means they are
  // built first and destroyed last.
  int argc_ = 1;
  char name_[9] = "leafcast";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
};

TEST_F(QtMainThreadTest, InvokeRunsOnTheEventLoopThreadAndWaits) {
  QtMainThread main;
  std::thread::id ran_on;
  std::atomic<int> result{-1};
  std::thread worker(
      [&] { result = main.Invoke([&] { ran_on = std::this_thread::get_id(); }) ? 1 : 0; });
  EXPECT_TRUE(ServeUntil([&] { return result.load() != -1; }));
  worker.join();
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(QtMainThreadTest, CloseLetsWaitingCallersGo) {
  QtMainThread main;
  std::atomic<bool> ran{false};
  std::atomic<int> result{-1};
  std::thread worker([&] { result = main.Invoke([&] { ran = true; }) ? 1 : 0; });
  // Close is repeated without ever serving the loop, so Invoke can only return through Close,
  // whether it began before or after the first Close.
  while (result.load() == -1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    main.Close();
  }
  worker.join();
  // Serving after the worker has returned shows that the dropped work never runs.
  QCoreApplication::processEvents();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(ran.load());
}

TEST_F(QtMainThreadTest, TimersTickWhileEnabled) {
  QtMainThread main;
  int ticks = 0;
  auto timer = main.CreateTimer(5, [&] { ++ticks; });
  EXPECT_FALSE(timer->Enabled());
  timer->SetEnabled(true);
  EXPECT_TRUE(ServeUntil([&] { return ticks >= 2; }));
  timer->SetEnabled(false);
  EXPECT_FALSE(timer->Enabled());
}

}  // namespace
}  // namespace leafcast
