#pragma once

// A main thread of our own: the thread that constructs it serves invoked
// tasks and timer ticks while it runs RunUntil. For tests and for hosts
// without an event loop of their own.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/script_thread/main_thread.h"

namespace leafcast {

class QueuedMainThread : public MainThread {
 public:
  QueuedMainThread();
  // Closes (waiting callers get false).
  ~QueuedMainThread() override;
  QueuedMainThread(const QueuedMainThread&) = delete;
  QueuedMainThread& operator=(const QueuedMainThread&) = delete;

  bool IsMainThread() const override;
  bool Invoke(const std::function<void()>& task) override;
  std::unique_ptr<MainTimer> CreateTimer(int interval_ms, std::function<void()> on_tick) override;

  // On the main thread: serves tasks and ticks until `done()` is true (tested
  // after each task or tick and at least every few milliseconds) or `timeout`
  // has passed. Returns done().
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // Stops serving: tasks waiting now and every later Invoke from another
  // thread return false without running.
  void Close();

 private:
  struct Call;
  class Timer;
  using Clock = std::chrono::steady_clock;

  void RunTask(Call& call);
  bool TickTimers(Clock::time_point now);
  Clock::time_point NextWake(Clock::time_point limit) const;

  std::thread::id main_id_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Call>> calls_;
  bool closed_ = false;
  std::vector<Timer*> timers_;  // main thread only
};

}  // namespace leafcast
