#include "runtime/sm/js_context.h"

#include <js/BuildId.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <jsapi.h>
#include <jsfriendapi.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "leafcast_version.h"

namespace leafcast::sm {
namespace {

constexpr uint32_t kHeapMaxBytes = 1024u * 1024u * 1024u;
// Headroom kept below the quota for natives and the engine's own frames.
constexpr size_t kStackMargin = 256 * 1024;

bool BuildId(JS::BuildIdCharVector* out) {
  static const char kId[] = "leafcast-" LEAFCAST_VERSION "-mozjs102";
  return out->append(kId, sizeof kId - 1);
}

std::mutex& SelfHostedLock() {
  static std::mutex lock;
  return lock;
}
// Written once by the first context, then read by every later one for the
// life of the process, as the engine requires.
std::vector<uint8_t>& SelfHostedCache() {
  static std::vector<uint8_t> cache;
  return cache;
}

bool WriteSelfHosted(JSContext*, JS::SelfHostedCache span) {
  SelfHostedCache().assign(span.begin(), span.end());
  return true;
}

size_t StackRemaining() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 1024 * 1024;
  void* low = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  char here = 0;
  auto used_from_low = reinterpret_cast<uintptr_t>(&here) - reinterpret_cast<uintptr_t>(low);
  return used_from_low > kStackMargin * 2 ? used_from_low - kStackMargin : used_from_low / 2;
}

// The engine caps its own heap but not the malloc'd storage of arrays,
// strings and ArrayBuffers, so a script that keeps allocating would take the
// machine's memory. After each collection the process's memory is checked
// against a budget: three quarters of the memory the process may use, at
// most 4 GiB, unless set. Memory counts as resident pages or as what malloc
// handed out, whichever is more: an ArrayBuffer's pages are not resident
// until written.
std::atomic<size_t> g_memory_budget{0};

size_t DefaultMemoryBudget() {
  uint64_t limit = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  std::ifstream cgroup("/sys/fs/cgroup/memory.max");
  uint64_t cgroup_limit = 0;
  if (cgroup >> cgroup_limit && cgroup_limit > 0 && cgroup_limit < limit) limit = cgroup_limit;
  return static_cast<size_t>(std::min<uint64_t>(limit / 4 * 3, uint64_t{4} << 30));
}

size_t MemoryBudget() {
  size_t budget = g_memory_budget.load();
  if (budget == 0) {
    budget = DefaultMemoryBudget();
    g_memory_budget.store(budget);
  }
  return budget;
}

size_t MallocedBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Cells still taking this much of the heap after a collection are live data
// that later collections cannot free. Pages and lists keep their characters
// and elements outside the cells, so this many cells (millions of objects)
// mean a script that only allocates: each collection marks them all again,
// and it would take minutes to fill the heap. The script ends here instead.
constexpr uint32_t kLiveHeapLimit = kHeapMaxBytes / 4;

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

thread_local std::shared_ptr<JsContext> t_context;
std::mutex g_live_lock;
std::condition_variable g_live_changed;
int g_live_contexts = 0;

// The engine's own static objects must not be destroyed while its helper
// threads run, so it is shut down at exit once every context is gone. The
// main thread's context, a thread-local, is destroyed before this runs; script
// threads that are still finishing get a moment to destroy theirs.
void ShutDownAtExit() {
  std::unique_lock guard(g_live_lock);
  if (g_live_changed.wait_for(guard, std::chrono::seconds(5),
                              [] { return g_live_contexts == 0; })) {
    JS_ShutDown();
  }
}

}  // namespace

void SetMemoryBudget(size_t bytes) { g_memory_budget.store(bytes); }

size_t ProcessResidentBytes() { return ResidentBytes(); }

void EnsureEngine() {
  static std::once_flag once;
  std::call_once(once, [] {
    JS::SetProcessBuildIdOp(BuildId);
    if (!JS_Init()) throw std::runtime_error("the JavaScript engine failed to start");
    std::atexit(ShutDownAtExit);
  });
}

namespace {

// Repeats the interrupt requests of contexts whose scripts were asked to
// stop, until they end. Never destroyed: contexts may end during exit.
class StopPump {
 public:
  static StopPump& Get() {
    static StopPump* pump = new StopPump();
    return *pump;
  }

  void Add(JsContext* context) {
    std::lock_guard guard(lock_);
    pending_.insert(context);
    if (!started_) {
      started_ = true;
      std::thread([this] { Run(); }).detach();
    }
  }

  void Forget(JsContext* context) {
    std::lock_guard guard(lock_);
    pending_.erase(context);
  }

 private:
  void Run() {
    std::unique_lock guard(lock_);
    for (;;) {
      wake_.wait_for(guard, std::chrono::milliseconds(20));
      for (JsContext* context : pending_) context->RequestInterrupt();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::set<JsContext*> pending_;
  bool started_ = false;
};

}  // namespace

JsContext::JsContext() {
  EnsureEngine();
  cx_ = JS_NewContext(kHeapMaxBytes);
  if (!cx_) throw std::runtime_error("cannot create a JavaScript context");
  JS_SetGCParameter(cx_, JSGC_MAX_BYTES, kHeapMaxBytes);
  JS_SetNativeStackQuota(cx_, StackRemaining());
  JS_SetContextPrivate(cx_, this);
  // The job queue must exist before the self-hosted code is set up.
  bool ok = js::UseInternalJobQueues(cx_);
  {
    std::lock_guard guard(SelfHostedLock());
    auto& cache = SelfHostedCache();
    if (ok && cache.empty()) {
      ok = JS::InitSelfHostedCode(cx_, nullptr, WriteSelfHosted);
    } else if (ok) {
      ok = JS::InitSelfHostedCode(cx_, JS::SelfHostedCache(cache.data(), cache.size()));
    }
  }
  if (!ok) {
    JS_DestroyContext(cx_);
    throw std::runtime_error("cannot initialise a JavaScript context");
  }
  JS_AddInterruptCallback(cx_, &JsContext::OnInterrupt);
  JS_SetGCCallback(cx_, &JsContext::OnGc, this);
  std::lock_guard guard(g_live_lock);
  ++g_live_contexts;
}

JsContext::~JsContext() {
  StopPump::Get().Forget(this);
  JS_DestroyContext(cx_);
  std::lock_guard guard(g_live_lock);
  --g_live_contexts;
  g_live_changed.notify_all();
}

std::shared_ptr<JsContext> JsContext::ForThisThread() {
  if (!t_context) t_context.reset(new JsContext());
  return t_context;
}

bool JsContext::AnyStopRequested() const {
  for (const auto* s : running_) {
    if (s->StopRequested()) return true;
  }
  return false;
}

void JsContext::RequestInterrupt() { JS_RequestInterruptCallback(cx_); }

void JsContext::RequestStop() {
  StopPump::Get().Add(this);
  RequestInterrupt();
}

void JsContext::PopRunning() {
  running_.pop_back();
  if (running_.empty()) StopPump::Get().Forget(this);
}

bool JsContext::OnInterrupt(JSContext* cx) {
  auto* self = static_cast<JsContext*>(JS_GetContextPrivate(cx));
  if (self->AnyStopRequested() || self->OutOfMemory()) return false;
  const uint64_t runs_before = self->runs_;
  {
    // A hook may run script code at a point where the interrupted code is
    // throwing; that exception must come through unchanged. The list is
    // copied because a hook's own runs push and pop on it; the sources in
    // the copy are outer runs, alive until the hooks return.
    JS::AutoSaveExceptionState saved(cx);
    std::vector<StopSource*> running = self->running_;
    for (StopSource* source : running) {
      if (self->AnyStopRequested()) break;
      source->OnInterruptCheck();
    }
  }
  if (self->runs_ != runs_before) {
    // Optimised code may hold a value it read before the loop (an interrupt
    // check counts as no store), so what a hook's script code changed would
    // stay unseen. A shrinking collection discards compiled code, also the
    // code on the stack, which then goes on in a tier that reads memory.
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
  }
  return !self->AnyStopRequested() && !self->OutOfMemory();
}

void JsContext::OnGc(JSContext* cx, JSGCStatus status, JS::GCReason, void* data) {
  auto* self = static_cast<JsContext*>(data);
  if (status != JSGC_END || self->running_.empty()) return;
  if (JS_GetGCParameter(cx, JSGC_BYTES) > kLiveHeapLimit ||
      std::max(ResidentBytes(), MallocedBytes()) > MemoryBudget()) {
    self->out_of_memory_.store(true);
    self->RequestInterrupt();
  }
}

}  // namespace leafcast::sm
