#pragma once

// TDoScript: a script running on a thread of its own.
//
// Life: create it (suspended), set the events and InitVariable, Start it.
// The body loads nothing more: it sets its script object up, registers the
// built-ins, compiles and runs Source, and logs a compile or run-time error.
// Afterwards OnTerminateNotify runs on the main thread while the thread
// waits, then the object deletes itself on its own thread: nobody may touch
// it after OnTerminateNotify has returned. The script manager and a parent
// thread reach it only while it is listed with them (under ScriptListLock),
// and it unlists itself before it goes.
//
// Threads: the script object is used only on the script thread. Other threads may
// call Stop, read the thread's name, speed and progress, and hand work over
// through Requests(): a parent's end callback and reads of script variables
// run on the owning thread at its next host call, at its script's next
// interrupt check (a loop head or a call) or while it sleeps or waits.
//
// Objects seen by scripts: `_Get` has class ThttpGet and the thread itself as
// instance (its members act on the thread's current request object, which
// `cleardowncache` replaces); `_RegExp` has class TRegExp and the thread's
// TRegExp as instance; a thread handed to an end callback has class
// TDoScripter and the thread as instance.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/http_thread.h"
#include "runtime/fs_script.h"
#include "runtime/script_thread/builtin_table.h"
#include "runtime/script_thread/thread_requests.h"
#include "text/reg_exp.h"

namespace leafcast {

class TDoScript;

using TOnLog = std::function<void(TDoScript& sender, const Text& msg)>;
using TOnIncludePath = std::function<void(std::vector<Text>& folders)>;
using TOnDecryptScript = std::function<void(Text& path, Text& source)>;
using TOnAddMethod = std::function<void(TfsScript& script)>;
using TOnTerminate = std::function<void(TDoScript& sender)>;

enum class ScriptRunResult { kNotRun, kDone, kStopped, kCompileError, kRunError };

// The process's global unit, the Parent of every script thread's script
// object (null: none). Set it before threads start; it lives for the process.
void SetGlobalUnit(TfsScript* global_unit);
TfsScript* GlobalUnit();

// The prototype texts of the functions every script thread registers, in
// registration order (for generated documentation).
std::vector<Text> ScriptThreadPrototypes();

class TDoScript : public THttpThread {
 public:
  // `source` is a file name when such a file exists, else the script text.
  TDoScript(const Text& source, Text thread_name, Text start_callback, Text end_callback,
            TDoScript* parent);
  ~TDoScript() override;

  // Resolves `file` (include folders when it does not exist and holds no
  // ":"), records it as NowFilePath and loads it into Source: gzip unpacked,
  // a protected script opened. A missing file leaves Source as it was.
  void LoadFile(Text file);

  // Asks the thread, its sub-threads and its script to end. Any thread.
  void Stop() override;

  // A log line, handed to OnLog on the main thread; dropped without OnLog.
  // Script thread only.
  void LG(const Text& msg);

  // The dialogs behind `alert` and `input`, on the main thread while the
  // script thread waits. ShowMsg returns the button number; ShowInput the
  // edited text, or false when cancelled.
  int ShowMsg(const Variant& msg, int tp, int mb);
  Variant ShowInput(const Text& title, const Text& prompt, const Text& default_value);

  // The event of every built-in function: selects the behaviour by the
  // upper-case name; unknown names give an empty text.
  virtual Variant CallMethod(void* instance, const Text& class_name, const Text& name,
                             TfsMethodCall& call);

  // Waits `ms` milliseconds on the script thread, serving handed-over work;
  // returns early once the thread is stopped.
  void SleepFor(int ms);

  // Script thread: runs the work other threads handed over.
  void ServeRequests();
  ThreadRequests& Requests() { return *requests_; }

  // A new regular-expression object (default options; pattern and subject
  // set when not empty) that lives as long as the thread unless freed.
  TRegExp* NewRegExp(TextView pattern = {}, TextView subject = {});
  // Frees one of the thread's objects: a recorded one, or RegExp() itself
  // (which then reads as null). Anything else is left alone.
  void FreeRegExp(const TRegExp* reg_exp);
  // Whether `reg_exp` is RegExp() or a recorded object not yet freed.
  bool HoldsRegExp(const TRegExp* reg_exp) const;

  // --- properties ----------------------------------------------------------
  const Text& Source() const { return source_; }
  void SetSource(Text source) { source_ = std::move(source); }
  TRegExp* RegExp() const { return regexp_.get(); }
  int64_t RunStartTime() const { return run_start_time_; }
  const Text& NowFilePath() const { return now_file_path_; }
  void SetNowFilePath(Text path) { now_file_path_ = std::move(path); }
  const Text& ThreadName() const { return thread_name_; }
  const Text& StartCallback() const { return start_callback_; }
  const Text& EndCallback() const { return end_callback_; }
  TfsScript& Scripter() { return *scripter_; }
  // The parent link; cleared when the parent stops or ends.
  TDoScript* Parent() const;

  // Sub-threads started by this thread's script (runthread). A listed
  // sub-thread unlists itself before it is freed; take ScriptListLock while
  // using a pointer from AllThread.
  void AddSubThread(TDoScript* sub);
  std::vector<TDoScript*> AllThread() const;
  // Drops the list (the sub-threads run on, without a parent).
  void DropSubThreads();
  // Unique among all threads of the process, so a waiter can tell a listed
  // thread from a later one made at the same address.
  uint64_t Serial() const { return serial_; }

  // An unassigned value, or an array of alternating names and values that
  // become script variables.
  Variant InitVariable;
  // Variables read when the script has ended, for the main thread (its
  // script object cannot be used there); available from OnTerminateNotify on.
  std::vector<Text> EndVariableNames;
  const std::map<Text, Variant>& EndVariables() const { return end_variables_; }
  ScriptRunResult RunResult() const { return run_result_; }
  // Where a run-time error was raised: the unit (empty for the script
  // itself) and the line, from 1; 0 when not known.
  const Text& RunErrorUnit() const { return run_error_unit_; }
  int RunErrorLine() const { return run_error_line_; }

  TOnLog OnLog;
  TOnAddMethod OnAddMethod;
  TOnIncludePath OnIncludePath;
  TOnDecryptScript OnDecryptScript;
  // Runs on the main thread once the body has ended, while the thread waits.
  TOnTerminate OnTerminateNotify;

  // The number of script thread objects not yet freed plus script threads
  // not yet exited, and a wait for none: after it the engine may shut down.
  static int LiveCount();
  static bool WaitAllFreed(std::chrono::milliseconds timeout);
  // Stops every script thread of the process, sub-threads whose parent has
  // ended included: for a host that is closing. Any thread.
  static void StopAll();

  // Used by ShowMsg and ShowInput, one call at a time per thread.
  Variant tmpValue;
  int dialogTP = 0;
  int dialogMB = 0;
  int dialogInt = 0;

 protected:
  void Execute() override;
  // The classes, functions and objects every script thread offers.
  virtual void RegisterBuiltins();
  // True on the thread that runs the body.
  bool OnOwnThread() const { return body_thread_.load() == std::this_thread::get_id(); }

 private:
  void DefineInitVariables();
  bool GetUnit(const Text& unit_name, Text& unit_text);
  Text CompileErrorLine() const;
  void EndWithParent();
  void RunEndCallback(const Text& name, TDoScript* sub);
  Variant ScripterMethod(void* instance, const Text& name, TfsMethodCall& call);
  Variant VariableOf(const Text& name);
  void ReadEndVariables();

  int64_t run_start_time_ = 0;
  Text source_;
  std::unique_ptr<TfsScript> scripter_;
  std::mutex scripter_mutex_;  // Stop on another thread vs. freeing the script object
  std::unique_ptr<TRegExp> regexp_;
  Text thread_name_;
  Text start_callback_;
  Text end_callback_;
  Text now_file_path_;
  TDoScript* parent_ = nullptr;     // under ScriptListLock
  TDoScript* listed_in_ = nullptr;  // whose sub-thread list holds us; under ScriptListLock
  std::unordered_map<const TRegExp*, std::unique_ptr<TRegExp>> all_regexp_;
  std::vector<TDoScript*> all_thread_;  // under ScriptListLock
  std::shared_ptr<ThreadRequests> requests_ = std::make_shared<ThreadRequests>();
  std::map<Text, Variant> end_variables_;
  ScriptRunResult run_result_ = ScriptRunResult::kNotRun;
  Text run_error_unit_;
  int run_error_line_ = 0;
  std::atomic<std::thread::id> body_thread_{};
  const uint64_t serial_;
};

// The class under which scripts use a thread object.
class TDoScripter : public TDoScript {
 public:
  using TDoScript::TDoScript;
};

}  // namespace leafcast
