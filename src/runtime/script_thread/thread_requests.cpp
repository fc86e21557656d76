#include "runtime/script_thread/thread_requests.h"

namespace leafcast {

void ThreadRequests::SetOnQueued(std::function<void()> on_queued) {
  std::lock_guard lock(mutex_);
  on_queued_ = std::move(on_queued);
}

void ThreadRequests::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
}

void ThreadRequests::Close() {
  std::deque<std::shared_ptr<Request>> cancelled;
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    cancelled.swap(pending_);
  }
  for (auto& r : cancelled) Finish(*r, false);
}

bool ThreadRequests::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void ThreadRequests::Finish(Request& request, bool ran) {
  // Under the waiter's lock: the waiter tests `finished` under it too, so it
  // cannot return (and drop its queue) while this still touches it.
  ThreadRequests& waiter = *request.waiter;
  std::lock_guard lock(waiter.mutex_);
  request.ran = ran;
  request.finished = true;
  waiter.wake_.notify_all();
}

void ThreadRequests::Serve() {
  if (!serving_.load(std::memory_order_relaxed)) ServePending();
}

void ThreadRequests::ServePending() {
  const bool outer = serving_.exchange(true, std::memory_order_relaxed);
  struct Restore {
    std::atomic<bool>& flag;
    bool value;
    ~Restore() { flag.store(value, std::memory_order_relaxed); }
  } restore{serving_, outer};
  for (;;) {
    std::shared_ptr<Request> r;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) return;
      r = pending_.front();
      pending_.pop_front();
    }
    try {
      r->task();
    } catch (...) {
      // Errors of a handed-over call stay with the thread that ran it.
    }
    Finish(*r, true);
  }
}

void ThreadRequests::WaitAndServe(std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, timeout, [&] { return woken_ || !pending_.empty(); });
    woken_ = false;
  }
  ServePending();
}

void ThreadRequests::Wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  wake_.notify_all();
}

bool ThreadRequests::Call(std::function<void()> task, ThreadRequests* own) {
  ThreadRequests local;
  ThreadRequests* waiter = own ? own : &local;
  auto request = std::make_shared<Request>();
  request->task = std::move(task);
  request->waiter = waiter;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    pending_.push_back(request);
    wake_.notify_all();
    if (on_queued_) on_queued_();
  }
  // Inside a request of its own queue the waiter serves nothing (see Serve),
  // so pending work there must not wake it.
  const bool can_serve = !waiter->serving_.load(std::memory_order_relaxed);
  for (;;) {
    {
      std::unique_lock lock(waiter->mutex_);
      waiter->wake_.wait(lock, [&] {
        return request->finished || waiter->woken_ || (can_serve && !waiter->pending_.empty());
      });
      waiter->woken_ = false;
      if (request->finished) return request->ran;
    }
    waiter->Serve();
  }
}

}  // namespace leafcast
