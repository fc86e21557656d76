#pragma once

// The main thread as the runtime sees it: a place where log lines, dialogs,
// terminate notifications and timer ticks run one at a time. The shell
// implements it over the Qt event loop; QueuedMainThread is a small loop of
// our own for tests and hosts without Qt.
//
// Rule for callers: never hold a lock while waiting in Invoke; the main
// thread may need that lock to finish the task.

#include <functional>
#include <memory>

namespace leafcast {

// A repeating timer whose ticks run on the main thread. Create, use and
// destroy it on the main thread.
class MainTimer {
 public:
  virtual ~MainTimer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

class MainThread {
 public:
  virtual ~MainThread() = default;

  virtual bool IsMainThread() const = 0;

  // Runs `task` on the main thread and returns once it has run; called on the
  // main thread it runs at once. Returns false, without running the task, once
  // the main thread has stopped serving calls (its loop is over), so a caller
  // never waits forever at shutdown. An exception the task throws is caught
  // and dropped there.
  virtual bool Invoke(const std::function<void()>& task) = 0;

  // A timer ticking every `interval_ms` on the main thread, created disabled.
  virtual std::unique_ptr<MainTimer> CreateTimer(int interval_ms,
                                                 std::function<void()> on_tick) = 0;
};

// The process's main thread, or null. Set it once the loop object exists and
// clear it (null) before destroying that object.
void SetMainThread(MainThread* main_thread);
MainThread* GetMainThread();

// Invoke on the process's main thread. Without one the task runs on the
// calling thread, one such call at a time (re-entrant), which keeps handlers
// serialised in hosts and tests that have no loop.
bool InvokeOnMainThread(const std::function<void()>& task);

}  // namespace leafcast
