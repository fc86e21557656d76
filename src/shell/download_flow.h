#pragma once

// The download flow over the task list: adding and removing rows, starting
// a row's download script under the limit of 10 scripts (rows beyond it
// wait and start, in row order, when a script ends), stopping, the scripts
// that pages start (RunDoScript), and the three handlers of the script
// manager's events, which update the rows and call back into the page that
// started a script.
//
// Everything here runs on the main thread; script threads reach AddListRow
// and DelListRows through ScriptFunctions, which hands the call over.

#include <functional>
#include <memory>

#include "runtime/script_thread/script_manage.h"
#include "shell/app_window.h"
#include "shell/icon_list.h"
#include "shell/main_scripts.h"
#include "shell/task_list.h"

class QObject;

namespace leafcast {

class ScriptFunctions;

// At most this many scripts of any kind may run when a row starts.
inline constexpr int kScriptLimit = 10;
// The most values of _return a run-over callback passes on, and of
// _returnSpeed a speed callback.
inline constexpr int kMaxRunOverValues = 7;
inline constexpr int kMaxSpeedValues = 3;

// The message of a send click on a row whose file is not there yet.
inline const Text kSendNotReadyMessage =
    u"\u8bf7\u5148\u53cc\u51fb\u4e0b\u8f7d\u5b8c\u6bd5\u540e\u518d\u53d1\u9001...";

// The name/value pairs of a parameter text: "||" separates unless the text
// begins with "|-", which names its own separator up to the next "-|"; an
// odd count gets an empty last value.
VariantArray ParseRunParams(const Text& params);

class DownloadFlow {
 public:
  DownloadFlow(TScriptManage& manage, TaskList& tasks, const IconList& icons);
  ~DownloadFlow();
  DownloadFlow(const DownloadFlow&) = delete;
  DownloadFlow& operator=(const DownloadFlow&) = delete;

  void SetWindow(AppWindow* window) { window_ = window; }
  void SetScriptFunctions(ScriptFunctions* functions) { functions_ = functions; }
  // Where a TSendScript's end goes (the send flow).
  void SetSendScriptOver(std::function<void(TSendScript& script, bool by_user_stop)> handler) {
    send_script_over_ = std::move(handler);
  }

  // Rows.
  int AddListRow(const Text& icon, const Text& title, const Text& site, const Text& url,
                 const Text& desc);
  // Stops and deletes every row whose URL equals `url` in any letter case;
  // an empty `url` every row.
  void DelListRows(const Text& url);
  void DeleteRows(bool selected_only);
  // -1 starts every waiting row, in row order.
  void StartRow(int row);
  // A negative row stops every script.
  void StopRow(int row);
  int IconIndex(const Text& name) const { return icons_.IconIndex(name); }

  // Runs app/do_<name>.dst: a TMyScript bound to `owner`, or a TSendScript
  // without one. Returns the started script (its task id is what the caller
  // reports).
  TMyScript* RunDoScript(const std::shared_ptr<Page>& owner, const Text& name,
                         const Text& thread_name, const Text& params);

  // The script manager's events.
  void ScriptRunOver(TSScripter& sender, bool by_user_stop);
  void ScriptLog(TDoScript& sender, const Text& msg);
  void ScriptSpeed(TSScripter& sender, const Text& speed, double progress);

  // The grid's menu and clicks.
  void StartSelected();
  void PauseSelected();
  void SelectAll();
  void InvertSelection();
  void OpenSelectedUrl();
  void CellClick(int column, int row);
  void CellDblClick(int column, int row);
  // The window closes: every script is asked to stop.
  void FormClose();

  TaskList& Tasks() { return tasks_; }

 private:
  void BatchSpeedTick();

  TScriptManage& manage_;
  TaskList& tasks_;
  const IconList& icons_;
  AppWindow* window_ = nullptr;
  ScriptFunctions* functions_ = nullptr;
  std::function<void(TSendScript& script, bool by_user_stop)> send_script_over_;
  std::unique_ptr<QObject> context_;
  bool speed_batch_open_ = false;
};

// The value as a page sees it: text, integer or boolean (other numbers as
// text, unassigned and null as none).
PageValue ToPageValue(const Variant& value);

}  // namespace leafcast
