#include "runtime/script_thread/main_thread.h"

#include <atomic>
#include <mutex>

namespace leafcast {
namespace {

std::atomic<MainThread*> g_main_thread{nullptr};

std::recursive_mutex& NoLoopLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

}  // namespace

void SetMainThread(MainThread* main_thread) { g_main_thread.store(main_thread); }

MainThread* GetMainThread() { return g_main_thread.load(); }

bool InvokeOnMainThread(const std::function<void()>& task) {
  if (MainThread* main = g_main_thread.load()) return main->Invoke(task);
  std::lock_guard lock(NoLoopLock());
  try {
    task();
  } catch (...) {
    // Same rule as a real main thread: a failing handler does not reach the caller.
  }
  return true;
}

}  // namespace leafcast
