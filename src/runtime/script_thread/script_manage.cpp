/*
 * Keeps the list of TSScripter threads under ScriptListLock and passes their events to the
 * manager. AddScript gives a thread its task id, lists it and installs callbacks that reach the
 * manager through a shared Link, so an event that comes after the manager is gone finds null
 * rather than a dangling pointer. A thread leaves the list in DoScriptOver, its end notification,
 * which reports OnRunOver. Otherwise it leaves in the TSScripter destructor through Unlist. The
 * speed timer calls DoShowSpeed while threads are listed.
 */
#include "runtime/script_thread/script_manage.h"

#include <algorithm>
#include <filesystem>

#include "runtime/script_thread/script_list_lock.h"
#include "text/file_bytes.h"
#include "text/text_file.h"

namespace leafcast {
namespace {

constexpr int kSpeedIntervalMs = 1000;

// Splits on LF, strips one trailing CR and drops empty lines: "a\r\n\r\nb" gives {"a", "b"}; empty
// text gives none.
std::vector<Text> TextLines(const Text& text) {
  std::vector<Text> lines;
  size_t start = 0;
  // `<=` lets the text after the last newline be read.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    Text line = text.substr(start, end == Text::npos ? Text::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    if (end == Text::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

struct TScriptManage::Link {
  // Guards `manage`, so an event callback never reads it while the destructor clears it.
  std::mutex mutex;
  TScriptManage* manage = nullptr;
};

TSScripter::~TSScripter() {
  // Deleted by another thread: the body and its end notification first.
  if (!OnOwnThread()) StopAndWait();
  // Only a thread that is still listed has manage_ set; a thread already dropped by DoScriptOver
  // skips this.
  std::lock_guard lock(ScriptListLock());
  if (manage_) manage_->Unlist(this);
}

TScriptManage::TScriptManage() : link_(std::make_shared<Link>()) { link_->manage = this; }

TScriptManage::~TScriptManage() {
  {
    // The link is cut first, so events from threads that keep running after Stop find no manager.
    std::lock_guard lock(link_->mutex);
    link_->manage = nullptr;
  }
  std::lock_guard lock(ScriptListLock());
  for (TSScripter* thread : script_threads_) {
    try {
      thread->Stop();
    } catch (...) {
      // Stop the others all the same.
    }
    // Cleared so the thread's own destructor does not call Unlist on this manager.
    thread->manage_ = nullptr;
  }
  script_threads_.clear();
  timer_.reset();
}

TSScripter* TScriptManage::AddScript(TSScripter* instance) {
  {
    std::lock_guard lock(ScriptListLock());
    // With ids 1 and 5 listed, the id starts at 3 and is raised to 6; an empty list gives 1.
    int id = static_cast<int>(script_threads_.size()) + 1;
    for (const TSScripter* t : script_threads_) {
      if (t->task_id_ >= id) id = t->task_id_ + 1;
    }
    instance->task_id_ = id;
    instance->manage_ = this;
    script_threads_.push_back(instance);
  }
  // Each callback keeps its own copy of the shared link, so the link lives as long as any thread's
  // handlers.
  auto link = link_;
  instance->OnIncludePath = [link](std::vector<Text>& folders) {
    std::lock_guard lock(link->mutex);
    if (link->manage) link->manage->DoIncludePath(&folders);
  };
  instance->OnLog = [link](TDoScript& sender, const Text& msg) {
    std::lock_guard lock(link->mutex);
    if (link->manage) link->manage->DoTraceLog(sender, msg);
  };
  instance->OnTerminateNotify = [link](TDoScript& sender) {
    TScriptManage* manage;
    {
      std::lock_guard lock(link->mutex);
      manage = link->manage;
    }
    // On the main thread, where the manager is destroyed: it cannot go meanwhile.
    if (manage) manage->DoScriptOver(static_cast<TSScripter&>(sender));
  };
  // Adding a thread restarts a speed timer stopped by an empty list.
  if (timer_) timer_->SetEnabled(true);
  return instance;
}

void TScriptManage::StopScript(int task_id) {
  // Stop waits for nobody, so the lock may be held across it; it keeps a
  // thread that is ending from being freed under the walk.
  std::lock_guard lock(ScriptListLock());
  try {
    for (TSScripter* thread : script_threads_) {
      if (task_id == -1 || thread->task_id_ == task_id) {
        thread->Stop();
        // For a given id, only the first thread with it is stopped.
        if (task_id != -1) break;
      }
    }
  } catch (...) {
    // As documented: an error ends the walk silently.
  }
}

Text TScriptManage::GetThreadName(int task_id) const {
  std::lock_guard lock(ScriptListLock());
  for (const TSScripter* thread : script_threads_) {
    if (thread->task_id_ == task_id) return thread->ThreadName();
  }
  return Text();
}

int TScriptManage::GetThreadID(const Text& thread_name) const {
  std::lock_guard lock(ScriptListLock());
  for (const TSScripter* thread : script_threads_) {
    if (thread->ThreadName() == thread_name) return thread->task_id_;
  }
  return 0;
}

int TScriptManage::ScriptCount() const {
  std::lock_guard lock(ScriptListLock());
  return static_cast<int>(script_threads_.size());
}

std::vector<TSScripter*> TScriptManage::ScriptEngines() const {
  std::lock_guard lock(ScriptListLock());
  // The copy is made under the lock, but once returned its pointers can go stale as threads end.
  return script_threads_;
}

void TScriptManage::SetOnShowSpeed(TOnShowSpeed handler) {
  on_show_speed_ = std::move(handler);
  // Clearing the handler destroys the timer.
  if (!on_show_speed_) {
    timer_.reset();
    return;
  }
  if (timer_) return;
  MainThread* main = GetMainThread();
  // Without a main thread no timer is made and no speed is reported.
  if (!main) return;
  // `this` is safe here because the manager owns timer_ and resets it in its destructor.
  timer_ = main->CreateTimer(kSpeedIntervalMs, [this] { DoShowSpeed(); });
  timer_->SetEnabled(ScriptCount() > 0);
}

bool TScriptManage::SpeedTimerRunning() const { return timer_ && timer_->Enabled(); }

void TScriptManage::DoShowSpeed() {
  if (!on_show_speed_) return;
  // Held over the walk, so no listed thread can be unlisted and freed mid-report.
  std::lock_guard lock(ScriptListLock());
  for (TSScripter* thread : script_threads_) {
    try {
      on_show_speed_(*thread, thread->WrokSpeed(), thread->WrokProgress());
    } catch (...) {
      // One failing report does not hide the others.
    }
  }
}

void TScriptManage::DoIncludePath(std::vector<Text>* folders) {
  if (!folders) return;
  // Cleared first. A host handler replaces the file lookup entirely, and a missing file leaves the
  // list empty.
  folders->clear();
  if (OnIncludePath) {
    OnIncludePath(*folders);
    return;
  }
  try {
    // Looked up in the current folder, as scripts name include folders
    // relative to it.
    std::error_code ec;
    if (!std::filesystem::is_regular_file("include_path.txt", ec)) return;
    *folders = TextLines(DecodeTextFileBytes(ReadFileBytes("include_path.txt")));
  } catch (const FileError&) {
    // An unreadable list adds no folder.
  }
}

void TScriptManage::DoScriptOver(TSScripter& sender) {
  bool was_listed = false;
  {
    std::lock_guard lock(ScriptListLock());
    // Only a listed thread is removed and reported, so a second notification for the same thread
    // reports nothing.
    auto it = std::find(script_threads_.begin(), script_threads_.end(), &sender);
    if (it != script_threads_.end()) {
      script_threads_.erase(it);
      sender.manage_ = nullptr;
      was_listed = true;
    }
    // The timer stops once the list is empty.
    if (script_threads_.empty() && timer_) timer_->SetEnabled(false);
  }
  // Called outside the lock. The second argument is the thread's Terminated().
  if (was_listed && OnRunOver) OnRunOver(sender, sender.Terminated());
}

void TScriptManage::DoTraceLog(TDoScript& sender, const Text& msg) {
  if (OnTraceLog) OnTraceLog(sender, msg);
  // Each log line is also written to debug.log as TextToAnsi text ending in CRLF, whether or not
  // OnTraceLog is set.
  SaveTextFile(2, u"debug.log", TextToAnsi(msg + u"\r\n"));
}

void TScriptManage::Unlist(TSScripter* thread) {
  std::lock_guard lock(ScriptListLock());
  // Removing a thread that is not listed changes nothing.
  std::erase(script_threads_, thread);
  thread->manage_ = nullptr;
}

}  // namespace leafcast
