/*
 * Serves cross-thread tasks and timer ticks on the thread that constructed the object. A call to
 * Invoke from another thread queues a Call that points at its task, then blocks on the condition
 * variable. RunUntil, on the main thread, pops the call, runs it and marks it finished; Close
 * instead marks every queued call finished without running it. Timers add themselves to timers_
 * when built and remove themselves when destroyed. RunUntil ticks them after each pass and never
 * sleeps past the nearest due time.
 */
#include "runtime/script_thread/queued_main_thread.h"

#include <algorithm>

namespace leafcast {

// task points at the blocked caller's std::function, which stays alive until finished is set. ran
// tells a task that ran apart from one dropped by Close.
struct QueuedMainThread::Call {
  const std::function<void()>* task = nullptr;
  bool finished = false;
  bool ran = false;
};

class QueuedMainThread::Timer : public MainTimer {
 public:
  // An interval of 0 or less is raised to 1 ms.
  Timer(QueuedMainThread& owner, int interval_ms, std::function<void()> on_tick)
      : owner_(owner), interval_(std::max(1, interval_ms)), on_tick_(std::move(on_tick)) {
    owner_.timers_.push_back(this);
  }
  ~Timer() override { std::erase(owner_.timers_, this); }

  void SetEnabled(bool enabled) override {
    // The due time is set only when the timer goes from off to on, so enabling an enabled timer
    // keeps its schedule; enabled at t with 1000 ms, it first ticks at t+1000.
    if (enabled && !enabled_) due_ = Clock::now() + interval_;
    enabled_ = enabled;
  }
  bool Enabled() const override { return enabled_; }

  Clock::time_point due() const { return due_; }
  // Ticks when due; true when it ticked.
  bool TickIfDue(Clock::time_point now) {
    if (!enabled_ || now < due_) return false;
    // The next due time counts from this tick's `now`, not from the old due time, so a late tick
    // shifts the schedule instead of firing catch-up ticks.
    due_ = now + interval_;
    try {
      on_tick_();
    } catch (...) {
      // A failing tick handler does not stop the loop.
    }
    return true;
  }

 private:
  QueuedMainThread& owner_;
  std::chrono::milliseconds interval_;
  std::function<void()> on_tick_;
  bool enabled_ = false;
  Clock::time_point due_{};
};

QueuedMainThread::QueuedMainThread() : main_id_(std::this_thread::get_id()) {}

QueuedMainThread::~QueuedMainThread() { Close(); }

bool QueuedMainThread::IsMainThread() const { return std::this_thread::get_id() == main_id_; }

void QueuedMainThread::RunTask(Call& call) {
  try {
    (*call.task)();
  } catch (...) {
    // The caller of Invoke is told only whether the task ran.
  }
}

// On the main thread the task runs at once, because queuing it there would leave that thread
// waiting on itself. From another thread the shared Call is held by both the queue and this
// caller.
bool QueuedMainThread::Invoke(const std::function<void()>& task) {
  if (IsMainThread()) {
    Call call{&task};
    RunTask(call);
    return true;
  }
  auto call = std::make_shared<Call>();
  call->task = &task;
  std::unique_lock lock(mutex_);
  // Checked under the lock, so no call is queued after Close has emptied the queue; such a call
  // would wait forever.
  if (closed_) return false;
  calls_.push_back(call);
  wake_.notify_all();
  wake_.wait(lock, [&] { return call->finished; });
  return call->ran;
}

std::unique_ptr<MainTimer> QueuedMainThread::CreateTimer(int interval_ms,
                                                         std::function<void()> on_tick) {
  return std::make_unique<Timer>(*this, interval_ms, std::move(on_tick));
}

bool QueuedMainThread::TickTimers(Clock::time_point now) {
  bool ticked = false;
  // A tick handler may create or destroy timers: walk a copy, and tick only
  // those still registered.
  std::vector<Timer*> timers = timers_;
  for (Timer* t : timers) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
    // The tick comes before `||` so a timer is still ticked after an earlier one has ticked.
    ticked = t->TickIfDue(now) || ticked;
  }
  return ticked;
}

// The earliest due time among enabled timers, capped at `limit`.
QueuedMainThread::Clock::time_point QueuedMainThread::NextWake(Clock::time_point limit) const {
  for (const Timer* t : timers_) {
    if (t->Enabled()) limit = std::min(limit, t->due());
  }
  return limit;
}

bool QueuedMainThread::RunUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    std::shared_ptr<Call> call;
    {
      std::unique_lock lock(mutex_);
      if (calls_.empty()) {
        // Sleeps until the deadline, 2 ms from now or the next timer due time, whichever comes
        // first, so done() is re-checked at least every 2 ms.
        auto wake = NextWake(std::min(deadline, now + std::chrono::milliseconds(2)));
        wake_.wait_until(lock, wake, [&] { return !calls_.empty(); });
      }
      if (!calls_.empty()) {
        call = calls_.front();
        calls_.pop_front();
      }
    }
    if (call) {
      // The task runs without the mutex, so other threads can queue calls meanwhile.
      RunTask(*call);
      std::lock_guard lock(mutex_);
      // Both flags are set under the lock before notifying, so the waiting caller's predicate sees
      // them.
      call->ran = true;
      call->finished = true;
      wake_.notify_all();
    }
    TickTimers(Clock::now());
  }
  return true;
}

void QueuedMainThread::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  // finished without ran: each waiting Invoke returns false.
  for (auto& call : calls_) call->finished = true;
  calls_.clear();
  wake_.notify_all();
}

}  // namespace leafcast
