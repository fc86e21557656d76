/*
 * Runs a derived class's Execute on its own std::thread and owns one THttpGet whose notifications
 * come back through this object. Progress notifications feed a SpeedCalc and then the public On*
 * handlers. Stop sets the terminated flag and disconnects the current request; the request's
 * cancel check and each work notification test that flag, so a transfer in progress ends early.
 * http_get_mutex_ guards swapping or dropping the request object against Stop on other threads,
 * and start_mutex_ orders Start against the thread's first step.
 */
#include "net/http_thread.h"

#include <chrono>

namespace leafcast {
namespace {

int64_t NowMs() {
  // A steady clock, so only differences between two readings mean anything; SpeedCalc uses them as
  // elapsed milliseconds.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

THttpThread::THttpThread() { ReCreateHttpGet(); }

// When the destructor runs on the worker thread itself (Run's delete this), joining would wait on
// itself, so the handle is only detached.
THttpThread::~THttpThread() {
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      StopAndWait();
    }
  }
  // The request object goes last, under the lock, so a Stop on another thread never disconnects a
  // freed object.
  std::lock_guard lock(http_get_mutex_);
  http_get_.reset();
}

void THttpThread::Start() {
  std::lock_guard lock(start_mutex_);
  if (thread_.joinable()) return;
  // The handle is assigned while start_mutex_ is held, and Run takes the same lock first, so the
  // body never starts before thread_ is set.
  thread_ = std::thread([this] { Run(); });
}

void THttpThread::Run() {
  // A body that ends at once must not free the object before Start has
  // stored the thread handle.
  { std::lock_guard lock(start_mutex_); }
  try {
    Execute();
  } catch (...) {
    fatal_exception_ = std::current_exception();
  }
  if (OnTerminate) OnTerminate(*this);
  // Nothing may touch the object after this line, because it may be gone.
  if (free_on_terminate_) delete this;
}

void THttpThread::Stop() {
  Terminate();
  std::lock_guard lock(http_get_mutex_);
  if (http_get_) http_get_->Disconnect();
}

void THttpThread::WaitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void THttpThread::StopAndWait() {
  Stop();
  WaitFor();
}

// The new object is wired before the swap, and the old one is disconnected and destroyed outside
// the lock, so Stop is never blocked behind a slow disconnect.
THttpGet& THttpThread::ReCreateHttpGet() {
  auto fresh = std::make_unique<THttpGet>();
  fresh->SetCancelCheck([this] { return Terminated(); });
  fresh->OnWork = [this](THttpGet& s, WorkMode m, int64_t c) { DoWork_(s, m, c); };
  fresh->OnWorkBegin = [this](THttpGet& s, WorkMode m, int64_t c) { DoWorkBegin(s, m, c); };
  fresh->OnWorkEnd = [this](THttpGet& s, WorkMode m) { DoWorkEnd(s, m); };
  fresh->OnDisconnected = [this](THttpGet& s) { DoDisConnect(s); };
  fresh->OnRedirect = [this](THttpGet& s, Text& dest, int& n, bool& handled, HttpMethod& m) {
    DoRedirectURL(s, dest, n, handled, m);
  };
  fresh->OnConnected = [this](THttpGet& s) { DoConnected(s); };
  std::unique_ptr<THttpGet> old;
  {
    std::lock_guard lock(http_get_mutex_);
    old = std::move(http_get_);
    http_get_ = std::move(fresh);
  }
  if (old) old->Disconnect();
  return *http_get_;
}

void THttpThread::DoWorkBegin(THttpGet& sender, WorkMode mode, int64_t work_count_max) {
  speed_.Begin(work_count_max, NowMs());
  if (OnBeginWork) OnBeginWork(sender, mode, work_count_max);
}

void THttpThread::DoWork_(THttpGet& sender, WorkMode mode, int64_t work_count) {
  // Each progress step checks the flag, so a Stop that came between reads still ends the transfer
  // at the next step.
  if (Terminated()) sender.Disconnect();
  if (OnWork) OnWork(sender, mode, work_count);
  speed_.Work(work_count, NowMs());
}

void THttpThread::DoWorkEnd(THttpGet& sender, WorkMode mode) {
  if (OnEndWork) OnEndWork(sender, mode);
}

void THttpThread::DoRedirectURL(THttpGet& sender, Text& dest, int& num_redirect, bool& handled,
                                HttpMethod& method) {
  // The thread's own request object follows the redirect target before the user handler sees it.
  http_get_->SetURL(dest);
  if (OnRedirectURL) OnRedirectURL(sender, dest, num_redirect, handled, method);
}

void THttpThread::DoConnected(THttpGet& sender) {
  // Request lines and headers always go out as ASCII (THttpGet sends
  // nothing else), so only the notification is left to do here.
  if (OnConnected) OnConnected(sender);
}

void THttpThread::DoDisConnect(THttpGet& sender) {
  if (OnDisconnect) OnDisconnect(sender);
}

}  // namespace leafcast
