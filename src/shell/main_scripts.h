#pragma once

// The three classes of the main window's scripts. TMyScript runs a do_ script
// for a page (bound to it through WB) and registers the main-window script
// functions; TDownScript is a row's download task; TSendScript a script of the
// send dialog. The flow tells them apart by their exact class.
//
// The main thread cannot read a running script's variables (its script
// object belongs to the script thread, which may itself be waiting for the main
// thread), so the script thread keeps a copy of the variables the page
// callbacks need: it takes one at each log call, and at its next host call
// after the main thread asked for one (once per speed tick). The run-over
// variables are read when the script ends (EndVariables).

#include <atomic>
#include <memory>
#include <mutex>

#include "runtime/script_thread/script_manage.h"
#include "shell/page.h"

namespace leafcast {

class ScriptFunctions;

// The variables behind the log and speed callbacks, as last seen.
struct CallbackVariables {
  Text callback_log;     // _callbacklog
  Text callback_speed;   // _callbackspeed
  Variant return_speed;  // _returnSpeed
  Variant task_id;       // _TaskID
};

class TMyScript : public TSScripter {
 public:
  // `functions` (may be null) serves the main-window script functions; it
  // must outlive the thread.
  TMyScript(const Text& source, Text thread_name, Text start_callback, Text end_callback,
            TDoScript* parent, ScriptFunctions* functions);

  // The page that started the script; gone when the page went.
  std::weak_ptr<Page> WB;

  // Main thread: the copy, and a request to refresh it at the next host call.
  CallbackVariables Callbacks() const;
  void RequestCallbacks() { callbacks_wanted_.store(true); }

  // A variable of the ended script (EndVariables), or of its start values
  // when the script never ran (a compile error); unassigned when neither has
  // it.
  Variant EndVariable(const Text& name) const;

  Variant CallMethod(void* instance, const Text& class_name, const Text& name,
                     TfsMethodCall& call) override;

 private:
  void TakeCallbacks();

  mutable std::mutex callbacks_mutex_;
  CallbackVariables callbacks_;
  std::atomic<bool> callbacks_wanted_{false};
  std::atomic<bool> callbacks_taken_{false};
};

class TDownScript : public TMyScript {
 public:
  using TMyScript::TMyScript;
};

class TSendScript : public TMyScript {
 public:
  TSendScript(const Text& source, Text thread_name, Text start_callback, Text end_callback,
              TDoScript* parent, ScriptFunctions* functions)
      : TMyScript(source, std::move(thread_name), std::move(start_callback),
                  std::move(end_callback), parent, functions) {
    // The follow-up script the send flow runs when the script has ended.
    EndVariableNames.push_back(u"_SCRIPT");
  }
};

// The value of `name` among alternating name/value pairs (names compared
// without regard to case, as the engine does); unassigned when absent.
Variant InitVariableValue(const Variant& pairs, TextView name);

}  // namespace leafcast
