#pragma once

// THttpThread: a worker thread that owns one THttpGet and turns its transfer
// notifications into a progress percentage and a speed text.
//
// What a derived class does:
// - implement Execute, the thread body; run requests through HttpGet() and
//   return soon after Terminated() becomes true (requests fail by themselves
//   once Stop was called);
// - if Execute uses members of the derived class, call StopAndWait() in the
//   derived destructor, so the body has ended before those members go;
// - set OnTerminate to hear of the end (it runs on the worker thread, after
//   Execute; post to the main thread from there), and SetFreeOnTerminate(true)
//   for a thread that deletes itself after OnTerminate.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "net/http_get.h"
#include "net/speed_calc.h"

namespace leafcast {

class THttpThread {
 public:
  // Creates the request object; the thread runs once Start is called.
  THttpThread();
  // Stops and joins a running thread (from its own thread: only detaches).
  virtual ~THttpThread();
  THttpThread(const THttpThread&) = delete;
  THttpThread& operator=(const THttpThread&) = delete;

  // Runs Execute on a new thread; a second call does nothing.
  void Start();
  // Sets the terminated flag and aborts the transfer in progress, at once.
  // Any thread may call it.
  virtual void Stop();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Waits for the body to end; does nothing on the worker thread itself or
  // for a thread that was never started.
  void WaitFor();
  // Stop, then WaitFor.
  void StopAndWait();
  void SetFreeOnTerminate(bool free) { free_on_terminate_ = free; }
  // An exception that escaped Execute, else null.
  std::exception_ptr FatalException() const { return fatal_exception_; }

  // The request object; for the worker thread (or before Start).
  THttpGet& HttpGet() { return *http_get_; }
  // Replaces the request object by a fresh one (defaults, no proxy, no
  // cookies) wired to this thread, and returns it.
  THttpGet& ReCreateHttpGet();

  // Readable from any thread; each value is read and written whole.
  double WrokProgress() const { return speed_.Progress(); }
  void SetWrokProgress(double progress) { speed_.SetProgress(progress); }
  Text WrokSpeed() const { return speed_.Speed(); }
  void SetWrokSpeed(Text speed) { speed_.SetSpeed(std::move(speed)); }

  // Forwarded notifications of the request object; they survive ReCreateHttpGet.
  THttpGet::WorkEvent OnWork;
  THttpGet::WorkBeginEvent OnBeginWork;
  THttpGet::WorkEndEvent OnEndWork;
  THttpGet::NotifyEvent OnDisconnect;
  THttpGet::NotifyEvent OnConnected;
  THttpGet::RedirectEvent OnRedirectURL;
  // Runs on the worker thread after Execute has returned.
  std::function<void(THttpThread&)> OnTerminate;

 protected:
  virtual void Execute() = 0;

  void DoWorkBegin(THttpGet& sender, WorkMode mode, int64_t work_count_max);
  void DoWork_(THttpGet& sender, WorkMode mode, int64_t work_count);
  void DoWorkEnd(THttpGet& sender, WorkMode mode);
  void DoRedirectURL(THttpGet& sender, Text& dest, int& num_redirect, bool& handled,
                     HttpMethod& method);
  void DoConnected(THttpGet& sender);
  void DoDisConnect(THttpGet& sender);

 private:
  void Run();

  std::mutex start_mutex_;
  std::mutex http_get_mutex_;  // Stop on another thread vs. ReCreateHttpGet
  std::unique_ptr<THttpGet> http_get_;
  SpeedCalc speed_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> free_on_terminate_{false};
  std::thread thread_;
  std::exception_ptr fatal_exception_;
};

}  // namespace leafcast
