#include "runtime/script_thread/sub_threads.h"

#include <algorithm>
#include <filesystem>

#include "runtime/script_thread/do_script.h"
#include "runtime/script_thread/script_list_lock.h"
#include "text/app_path.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

// How long a waiting thread sleeps between looks at its list when nothing
// wakes it; a sub-thread that leaves the list wakes it at once.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

bool IsExistingFile(const Text& name) {
  if (name.empty()) return false;
  Text local = name;
  std::replace(local.begin(), local.end(), u'\\', u'/');
  std::error_code ec;
  return std::filesystem::is_regular_file(TextToPath(local), ec);
}

struct ListedThread {
  TDoScript* thread;
  uint64_t serial;
};

bool StillListed(const TDoScript& parent, const ListedThread& sub) {
  std::lock_guard lock(ScriptListLock());
  for (TDoScript* t : parent.AllThread()) {
    if (t == sub.thread && t->Serial() == sub.serial) return true;
  }
  return false;
}

// Serves the waiting thread's own queue (end callbacks come through it) until
// `sub` has left the list or the waiting thread is stopped.
void WaitUntilGone(TDoScript& thread, const ListedThread& sub) {
  while (!thread.Terminated() && StillListed(thread, sub)) {
    thread.Requests().WaitAndServe(kWaitSlice);
  }
}

// The last listed sub-thread named `name` (any name when `name` is null).
std::optional<ListedThread> LastListed(const TDoScript& thread, const Text* name) {
  std::lock_guard lock(ScriptListLock());
  auto list = thread.AllThread();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (!name || (*it)->ThreadName() == *name) return ListedThread{*it, (*it)->Serial()};
  }
  return std::nullopt;
}

Variant RunThread(TDoScript& thread, TfsMethodCall& call) {
  const Text source = call.TextArg(0);
  auto* sub = new TDoScripter(Text(), call.TextArg(1), call.TextArg(2), call.TextArg(3), &thread);
  sub->OnIncludePath = thread.OnIncludePath;
  sub->OnLog = thread.OnLog;
  sub->OnAddMethod = thread.OnAddMethod;
  sub->InitVariable = thread.InitVariable;
  // An existing file is loaded from exactly that path (the sub-thread has no
  // include folders yet); anything else is the script's own text.
  if (IsExistingFile(source)) {
    sub->LoadFile(source);
  } else {
    sub->SetSource(source);
  }
  thread.AddSubThread(sub);
  // A parent stopped meanwhile has already stopped its list; this one joins
  // it stopped, so it ends at once instead of running on unseen.
  if (thread.Terminated()) sub->Stop();
  sub->Start();
  return Variant();
}

Variant WaitThread(TDoScript& thread, TfsMethodCall& call) {
  const Text name = call.TextArg(0);
  if (!name.empty()) {
    if (auto sub = LastListed(thread, &name)) WaitUntilGone(thread, *sub);
    return Variant();
  }
  // Also waits for sub-threads that end callbacks start meanwhile.
  while (!thread.Terminated()) {
    auto sub = LastListed(thread, nullptr);
    if (!sub) break;
    WaitUntilGone(thread, *sub);
  }
  thread.DropSubThreads();
  return Variant();
}

}  // namespace

const BuiltinTable& SubThreadBuiltins() {
  static const BuiltinTable table = {
      {u"procedure runthread(DstPathORText:String;ThreadName:String;CallBackOnStart:string='';"
       u"CallBackOnOver:string='')",
       RunThread},
      {u"procedure waitthread(ThreadName:String='');", WaitThread},
  };
  return table;
}

}  // namespace leafcast
