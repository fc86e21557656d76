#pragma once

// TScriptManage: the list of script threads the host started, with task ids,
// a once-a-second speed report, the end notification and stop by task id.
//
// Threads: the manager is created, used and destroyed on the main thread
// (GetMainThread, or the thread that creates it when there is none). Its
// handlers run there; a listed thread's pointer is valid while it is listed,
// and a thread leaves the list before it is freed. The list is guarded by
// ScriptListLock.

#include <memory>
#include <vector>

#include "runtime/script_thread/do_script.h"
#include "runtime/script_thread/main_thread.h"

namespace leafcast {

class TScriptManage;

// A script thread with a task id.
class TSScripter : public TDoScript {
 public:
  using TDoScript::TDoScript;
  ~TSScripter() override;

  int TaskID() const { return task_id_; }
  void SetTaskID(int id) { task_id_ = id; }

 private:
  friend class TScriptManage;
  int task_id_ = 0;
  TScriptManage* manage_ = nullptr;  // under ScriptListLock
};

using TOnRunOver = std::function<void(TSScripter& sender, bool by_user_stop)>;
using TOnShowSpeed = std::function<void(TSScripter& sender, const Text& speed, double progress)>;
using TOnTraceLog = std::function<void(TDoScript& sender, const Text& msg)>;

class TScriptManage {
 public:
  TScriptManage();
  // Stops every listed thread (without waiting) and forgets them.
  ~TScriptManage();
  TScriptManage(const TScriptManage&) = delete;
  TScriptManage& operator=(const TScriptManage&) = delete;

  // Gives the thread the larger of (count + 1) and (highest listed id + 1),
  // lists it and wires its include-folder, log and end events to the manager
  // (replacing what it had). Create the thread suspended; Start it after.
  TSScripter* AddScript(TSScripter* instance);
  // Stops the thread with that task id, or every thread for -1.
  void StopScript(int task_id);
  // The name of the task, "" when none; the id of the first thread with
  // exactly that name, 0 when none.
  Text GetThreadName(int task_id) const;
  int GetThreadID(const Text& thread_name) const;

  int ScriptCount() const;
  // A copy of the list of running script threads; the pointers are valid
  // only under ScriptListLock.
  std::vector<TSScripter*> ScriptEngines() const;

  // The timer exists while a speed handler is set and runs only while
  // threads are listed.
  void SetOnShowSpeed(TOnShowSpeed handler);
  const TOnShowSpeed& OnShowSpeed() const { return on_show_speed_; }
  bool SpeedTimerRunning() const;

  TOnRunOver OnRunOver;
  TOnTraceLog OnTraceLog;
  TOnIncludePath OnIncludePath;
  // The global unit, kept for the host.
  TfsScript* GlobalScripter = nullptr;

  // Handlers, public for the host and tests.
  void DoShowSpeed();
  void DoIncludePath(std::vector<Text>* folders);
  void DoScriptOver(TSScripter& sender);
  void DoTraceLog(TDoScript& sender, const Text& msg);

 private:
  friend class TSScripter;
  // Drops a thread that goes without its end notification (the main thread
  // had stopped serving).
  void Unlist(TSScripter* thread);

  // Events of listed threads reach the manager through this link, which
  // the destructor cuts: a thread may outlive its manager.
  struct Link;
  std::shared_ptr<Link> link_;
  std::vector<TSScripter*> script_threads_;  // under ScriptListLock
  TOnShowSpeed on_show_speed_;
  std::unique_ptr<MainTimer> timer_;
};

}  // namespace leafcast
