#pragma once

// Process set-up of SpiderMonkey (the engine) and the one JavaScript context
// each thread owns. Internal to the engine facade.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <js/GCAPI.h>

struct JSContext;

namespace leafcast::sm {

// JS_Init with the build-id op, once per process (thread-safe, idempotent).
void EnsureEngine();

// Process size above which the running script is stopped with "out of
// memory" (0: the default); and the process size now.
void SetMemoryBudget(size_t bytes);
size_t ProcessResidentBytes();

class StopSource {
 public:
  virtual ~StopSource() = default;
  virtual bool StopRequested() const = 0;
  // Runs at an interrupt check while this source's script runs on the
  // context, unless a stop is due; it may run script code.
  virtual void OnInterruptCheck() {}
};

// A thread's context: heap limit near 1 GiB, native stack quota set from the
// thread's stack, self-hosted code from a process-wide cache, interrupt
// callback that stops every script running on it once one of them is told to
// and otherwise lets each running script serve its interrupt hook.
class JsContext {
 public:
  // The context of the calling thread, made on first use.
  static std::shared_ptr<JsContext> ForThisThread();
  ~JsContext();
  JsContext(const JsContext&) = delete;
  JsContext& operator=(const JsContext&) = delete;

  JSContext* cx() const { return cx_; }

  // Scripts running on this context, innermost last (owning thread only).
  void PushRunning(StopSource* source) {
    running_.push_back(source);
    ++runs_;
  }
  void PopRunning();
  bool AnyStopRequested() const;

  // Wakes the running script so that it checks the stop flags and serves
  // its hooks. Any thread.
  void RequestInterrupt();

  // As RequestInterrupt, repeated every few milliseconds until no script
  // runs on this context: the engine can lose a wake-up that races with one
  // of its own (a finished compilation), and a lost stop would leave the
  // script running for good. Any thread.
  void RequestStop();

  // Set when the process grew past its memory budget while a script of this
  // context ran; the script then ends with "out of memory". Reset per run.
  bool OutOfMemory() const { return out_of_memory_.load(); }
  void ResetOutOfMemory() { out_of_memory_.store(false); }

 private:
  JsContext();
  static bool OnInterrupt(JSContext* cx);
  static void OnGc(JSContext* cx, JSGCStatus status, JS::GCReason reason, void* data);

  JSContext* cx_ = nullptr;
  std::vector<StopSource*> running_;
  uint64_t runs_ = 0;  // runs begun, to tell whether a hook ran script code
  std::atomic<bool> out_of_memory_{false};
};

}  // namespace leafcast::sm
