#pragma once

// Work that other threads hand to a script thread: a JavaScript context may
// only be used on its own thread, so a parent's end callback or a read of another
// script's variables is queued here and run by the owning thread when it
// serves (at a host call, at its script's interrupt check, while it sleeps or
// waits).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace leafcast {

class ThreadRequests {
 public:
  // Owner, before Open: called under the queue's lock each time a request is
  // queued, so that a busy owner learns of it (for a script thread: an
  // interrupt request to its script object). It must not use the queue. It is never
  // called once Close has returned.
  void SetOnQueued(std::function<void()> on_queued);
  // Owner: accept requests from now on.
  void Open();
  // Owner: refuse new requests and cancel the pending ones (their callers
  // are released with false).
  void Close();
  bool IsOpen() const;

  // Owner: runs every pending request. An exception a request throws is
  // dropped (the caller learns only that it ran). Inside a request that this
  // queue runs it does nothing: a request runs to its end before the next
  // one starts, also when it calls the host (an end callback doing
  // `total += VARS(...)` must not have another one run in the middle).
  void Serve();
  // Owner: waits until a request arrives, Wake is called or `timeout` passes,
  // then serves, also inside a request: a request that waits or sleeps lets
  // the others run (so one waiting for a sub-thread whose end callback is
  // queued here does not wait for ever).
  void WaitAndServe(std::chrono::milliseconds timeout);
  // Any thread: ends the current or next WaitAndServe early.
  void Wake();

  // Another thread: queues `task` and waits until it has run (true) or was
  // cancelled (false). While waiting the caller serves `own`, its own queue
  // (may be null), so two threads waiting on each other still progress.
  bool Call(std::function<void()> task, ThreadRequests* own);

 private:
  struct Request {
    std::function<void()> task;
    ThreadRequests* waiter = nullptr;
    bool finished = false;  // under the waiter's lock
    bool ran = false;
  };
  static void Finish(Request& request, bool ran);
  void ServePending();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Request>> pending_;
  std::function<void()> on_queued_;
  bool open_ = false;
  bool woken_ = false;
  std::atomic<bool> serving_{false};  // owner thread: a request of this queue is running
};

}  // namespace leafcast
