#pragma once

// The main thread over the Qt event loop: Invoke posts the task to the
// thread that owns the QCoreApplication and waits for it; timers are
// QTimers. Create it on that thread once the application object exists;
// Close it (or destroy it) when the loop is over, so that script threads
// still waiting are let go.

#include <memory>

#include "runtime/script_thread/main_thread.h"

class QObject;

namespace leafcast {

class QtMainThread : public MainThread {
 public:
  QtMainThread();
  ~QtMainThread() override;
  QtMainThread(const QtMainThread&) = delete;
  QtMainThread& operator=(const QtMainThread&) = delete;

  bool IsMainThread() const override;
  bool Invoke(const std::function<void()>& task) override;
  std::unique_ptr<MainTimer> CreateTimer(int interval_ms, std::function<void()> on_tick) override;

  // Stops serving: waiting callers and later ones get false.
  void Close();

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::unique_ptr<QObject> context_;
};

}  // namespace leafcast
