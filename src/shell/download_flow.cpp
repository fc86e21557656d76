/*
 * DownloadFlow connects the task grid to script threads. A row is added with AddListRow and
 * started by running app/down_<site>.dst as a TDownScript; the script's task id is written into
 * the row, and a non-empty task-id cell means a script is running for that row. Page-driven do_
 * scripts start through RunDoScript and report back to their page through callback names held in
 * script variables. The manager's run-over, log and speed events arrive at ScriptRunOver,
 * ScriptLog and ScriptSpeed, which update rows or call the page. Send-script ends go to the
 * handler set by SetSendScriptOver.
 */
#include "shell/download_flow.h"

#include <QObject>

#include <filesystem>
#include <typeinfo>

#include "runtime/script_thread/script_list_lock.h"
#include "shell/script_functions.h"
#include "text/app_path.h"
#include "text/file_name.h"
#include "text/regex_routines.h"
#include "text/split.h"
#include "text/string_utils.h"

namespace leafcast {
namespace {

// A name that becomes part of a script's file name stays one file name:
// separators would reach scripts outside app/.
Text ScriptNamePart(const Text& name) {
  Text safe = name;
  for (char16_t& c : safe) {
    // Dots are left alone; only separators and NUL change, so "../x" becomes ".._x".
    if (c == u'/' || c == u'\\' || c == u'\0') c = u'_';
  }
  return safe;
}

bool FileExists(const Text& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(TextToPath(path), ec);
}

Text TaskIdText(int id) { return Utf8ToText(std::to_string(id)); }

VariantArray ArrayOf(const Variant& value) {
  return value.IsArray() ? value.Array() : VariantArray();
}

}  // namespace

PageValue ToPageValue(const Variant& value) {
  // Unassigned and null become an empty value, and doubles with no fractional part become
  // integers, for example 3.0 becomes 3. Any other double, such as 2.5, is passed on as text.
  if (value.IsUnassigned() || value.IsNull()) return std::monostate();
  if (value.Is<bool>()) return value.Get<bool>();
  if (auto integer = value.IntegerValue()) return *integer;
  if (value.Is<double>()) {
    double d = value.Get<double>();
    auto whole = static_cast<int64_t>(d);
    if (static_cast<double>(whole) == d) return whole;
  }
  return VariantToText(value);
}

VariantArray ParseRunParams(const Text& params) {
  Text separator = u"||";
  Text list = params;
  // A "|-SEP-|" prefix sets the separator: "|-;-|a;1;b;2" splits on ";" into [a, 1, b, 2]. Without
  // a closing "-|", the whole text is split on "||".
  if (params.starts_with(u"|-")) {
    size_t end = params.find(u"-|", 2);
    if (end != Text::npos) {
      separator = params.substr(2, end - 2);
      list = params.substr(end + 2);
    }
  }
  TArrStr parts = Split(list, separator);
  // An odd count gets an empty value, so "a||1||b" gives [a, 1, b, ""].
  if (parts.size() % 2 != 0) parts.emplace_back();
  VariantArray pairs;
  pairs.reserve(parts.size());
  for (Text& part : parts) pairs.emplace_back(std::move(part));
  return pairs;
}

DownloadFlow::DownloadFlow(TScriptManage& manage, TaskList& tasks, const IconList& icons)
    : manage_(manage), tasks_(tasks), icons_(icons), context_(std::make_unique<QObject>()) {}

DownloadFlow::~DownloadFlow() {
  // Closes a speed batch that is still open, so BeginUpdate and EndUpdate stay balanced.
  if (speed_batch_open_) tasks_.EndUpdate();
}

int DownloadFlow::AddListRow(const Text& icon, const Text& title, const Text& site, const Text& url,
                             const Text& desc) {
  std::lock_guard lock(tasks_.GridLock());
  int row = tasks_.AppendRow();
  int index = icons_.IconIndex(icon);
  // An unknown icon falls back to "oth".
  if (index == -1) index = icons_.IconIndex(u"oth");
  tasks_.BeginUpdate();
  tasks_.SetCell(kColIcon, row, TaskIdText(index));
  tasks_.SetCell(kColState, row, task_state::kReady);
  tasks_.SetCell(kColTitle, row, title);
  tasks_.SetCell(kColDesc, row, desc);
  tasks_.SetCell(kColUrl, row, url);
  tasks_.SetCell(kColSite, row, site);
  tasks_.SetCell(kColSend, row, kSendLinkText);
  tasks_.SetCell(kColDown, row, kDownLinkText);
  tasks_.EndUpdate();
  return row;
}

void DownloadFlow::DelListRows(const Text& url) {
  std::lock_guard lock(tasks_.GridLock());
  // Walks backwards so that deleting a row does not shift rows not yet visited. An empty url
  // matches every row, and URLs compare without regard to case; each row's script is stopped
  // before the row goes.
  for (int row = tasks_.RowCount() - 1; row >= 0; --row) {
    if (!url.empty() && !SameTextIgnoringCase(tasks_.Cell(kColUrl, row), url)) continue;
    StopRow(row);
    tasks_.DeleteRow(row);
  }
}

void DownloadFlow::DeleteRows(bool selected_only) {
  std::lock_guard lock(tasks_.GridLock());
  for (int row = tasks_.RowCount() - 1; row >= 0; --row) {
    if (selected_only && !tasks_.Selected(row)) continue;
    StopRow(row);
    tasks_.DeleteRow(row);
  }
}

void DownloadFlow::StartRow(int row) {
  // -1 starts every waiting row, one recursive call each.
  if (row == -1) {
    for (int i = 0; i < tasks_.RowCount(); ++i) {
      if (tasks_.Cell(kColState, i) == task_state::kWait) StartRow(i);
    }
    return;
  }
  if (row < 0 || row >= tasks_.RowCount()) return;
  // A row that already has a task is left alone, so a second start does nothing.
  if (!tasks_.Cell(kColTaskId, row).empty()) return;
  // At the limit the row waits; the next script end calls StartRow(-1) and picks it up.
  if (manage_.ScriptCount() >= kScriptLimit) {
    tasks_.SetCell(kColState, row, task_state::kWait);
    return;
  }
  tasks_.SetCell(kColState, row, task_state::kRun);
  Text path = AppPath() + u"app/down_" + ScriptNamePart(tasks_.Cell(kColSite, row)) + u".dst";
  // No site script: the row stays "run" without a task; a later start tries
  // again.
  if (!FileExists(path)) return;
  // The thread is named "title:(url)".
  Text thread_name = tasks_.Cell(kColTitle, row) + u":(" + tasks_.Cell(kColUrl, row) + u")";
  auto* script = new TDownScript(path, thread_name, u"", u"", nullptr, functions_);
  manage_.AddScript(script);
  Text id = TaskIdText(script->TaskID());
  tasks_.SetCell(kColTaskId, row, id);
  VariantArray pairs;
  const auto& columns = TaskColumns();
  // Each column is passed as "_" + column name with that row's cell text, then "_TaskID".
  // ScriptRunOver later reads _TaskID back to find the row.
  for (int column = 0; column < kTaskColumnCount; ++column) {
    pairs.emplace_back(Text(u"_") + columns[column].name);
    pairs.emplace_back(tasks_.Cell(column, row));
  }
  pairs.emplace_back(Text(u"_TaskID"));
  pairs.emplace_back(id);
  // The variables are set after the manager has assigned the task id and before the thread starts.
  script->InitVariable = std::move(pairs);
  script->Start();
}

void DownloadFlow::StopRow(int row) {
  if (row < 0) {
    // This asks every script to stop, which is what FormClose relies on.
    manage_.StopScript(-1);
    return;
  }
  if (row >= tasks_.RowCount()) return;
  const Text& task_id = tasks_.Cell(kColTaskId, row);
  if (!task_id.empty()) {
    // A running row only asks its script to stop; the row's state and task id change later, in
    // ScriptRunOver.
    if (auto id = VariantToInteger(Variant(task_id))) manage_.StopScript(*id);
    return;
  }
  // A waiting row with no task becomes "stop", so StartRow(-1) no longer picks it up.
  if (tasks_.Cell(kColState, row) == task_state::kWait)
    tasks_.SetCell(kColState, row, task_state::kStop);
}

TMyScript* DownloadFlow::RunDoScript(const std::shared_ptr<Page>& owner, const Text& name,
                                     const Text& thread_name, const Text& params) {
  Text path = AppPath() + u"app/do_" + ScriptNamePart(name) + u".dst";
  TMyScript* script;
  // A page owner gets a TMyScript; without one a TSendScript is made, whose end is routed to the
  // send flow.
  if (owner) {
    script = new TMyScript(path, thread_name, u"", u"", nullptr, functions_);
  } else {
    script = new TSendScript(path, thread_name, u"", u"", nullptr, functions_);
  }
  script->WB = owner;
  manage_.AddScript(script);
  // A pair without a name (an empty parameter text) names no variable.
  VariantArray pairs;
  VariantArray parsed = ParseRunParams(params);
  for (size_t i = 0; i + 1 < parsed.size(); i += 2) {
    // Pairs with an empty name are dropped, and so is a trailing name with no value.
    if (VariantToText(parsed[i]).empty()) continue;
    pairs.push_back(std::move(parsed[i]));
    pairs.push_back(std::move(parsed[i + 1]));
  }
  script->InitVariable = std::move(pairs);
  script->Start();
  return script;
}

void DownloadFlow::ScriptRunOver(TSScripter& sender, bool by_user_stop) {
  // The exact type is compared, so ending a send script never starts waiting rows.
  if (typeid(sender) == typeid(TSendScript)) {
    if (send_script_over_) send_script_over_(static_cast<TSendScript&>(sender), by_user_stop);
    return;
  }
  // Any other end may free a slot, so waiting rows are started before the ended script is handled.
  StartRow(-1);
  if (typeid(sender) == typeid(TDownScript)) {
    auto& down = static_cast<TDownScript&>(sender);
    // Rows are matched on the script's final _TaskID. Progress is set to full only when the script
    // was not stopped by the user.
    Text task_id = VariantToText(down.EndVariable(u"_TaskID"));
    for (int row = tasks_.RowCount() - 1; row >= 0; --row) {
      if (tasks_.Cell(kColTaskId, row) != task_id) continue;
      tasks_.BeginUpdate();
      tasks_.SetCell(kColState, row, by_user_stop ? task_state::kStop : task_state::kOver);
      tasks_.SetCell(kColTaskId, row, Text());
      if (!by_user_stop) tasks_.SetProgress(row, 1);
      tasks_.EndUpdate();
    }
    return;
  }
  auto* mine = dynamic_cast<TMyScript*>(&sender);
  if (!mine) return;
  std::shared_ptr<Page> page = mine->WB.lock();
  if (!page) return;
  Text callback = VariantToText(mine->EndVariable(u"_callbackrunover"));
  if (callback.empty()) return;
  VariantArray values = ArrayOf(mine->EndVariable(u"_return"));
  // A return list longer than the limit means the callback is not called at all.
  if (values.size() > kMaxRunOverValues) return;
  // The page receives the task id, the user-stop flag and then the converted return values, in
  // that order.
  std::vector<PageValue> args = {int64_t{sender.TaskID()}, by_user_stop};
  for (const Variant& value : values) args.push_back(ToPageValue(value));
  std::lock_guard lock(ScriptListLock());
  try {
    page->CallFunction(callback, args);
  } catch (...) {
    // The page's errors are its own.
  }
}

void DownloadFlow::ScriptLog(TDoScript& sender, const Text& msg) {
  auto* mine = dynamic_cast<TMyScript*>(&sender);
  if (!mine) return;
  std::shared_ptr<Page> page = mine->WB.lock();
  if (!page) return;
  Text callback = mine->Callbacks().callback_log;
  if (callback.empty()) return;
  try {
    page->CallFunction(callback, {int64_t{mine->TaskID()}, msg});
  } catch (...) {
    // As above.
  }
}

void DownloadFlow::ScriptSpeed(TSScripter& sender, const Text& speed, double progress) {
  auto* mine = dynamic_cast<TMyScript*>(&sender);
  if (!mine) return;
  // Reads the callback variables last received, then calls RequestCallbacks.
  CallbackVariables callbacks = mine->Callbacks();
  mine->RequestCallbacks();
  if (typeid(sender) == typeid(TDownScript)) {
    if (speed.empty()) return;
    // The script's own task_id variable, when it is assigned, takes precedence over the manager's
    // id.
    Text task_id = callbacks.task_id.IsUnassigned() ? TaskIdText(sender.TaskID())
                                                    : VariantToText(callbacks.task_id);
    BatchSpeedTick();
    for (int row = 0; row < tasks_.RowCount(); ++row) {
      if (tasks_.Cell(kColTaskId, row) != task_id) continue;
      // The state cell shows the speed text while the row runs.
      tasks_.SetCell(kColState, row, speed);
      tasks_.SetProgress(row, progress);
    }
    return;
  }
  if (callbacks.callback_speed.empty()) return;
  VariantArray values = ArrayOf(callbacks.return_speed);
  std::shared_ptr<Page> page = mine->WB.lock();
  if (!page || values.size() > kMaxSpeedValues) return;
  // The page receives the task id, the speed, the progress as text and then the extra values.
  std::vector<PageValue> args = {int64_t{sender.TaskID()}, speed, DoubleToText(progress)};
  for (const Variant& value : values) args.push_back(ToPageValue(value));
  try {
    page->CallFunction(callbacks.callback_speed, args);
  } catch (...) {
    // As above.
  }
}

void DownloadFlow::BatchSpeedTick() {
  // The manager reports every script in one tick; the rows it changes reach
  // the views as one change once the tick is over.
  if (speed_batch_open_) return;
  // BeginUpdate runs once per tick. The matching EndUpdate is queued to the event loop, so it runs
  // after the events currently being handled.
  speed_batch_open_ = true;
  tasks_.BeginUpdate();
  QMetaObject::invokeMethod(
      context_.get(),
      [this] {
        speed_batch_open_ = false;
        tasks_.EndUpdate();
      },
      Qt::QueuedConnection);
}

void DownloadFlow::StartSelected() {
  for (int row = 0; row < tasks_.RowCount(); ++row) {
    if (tasks_.Selected(row)) StartRow(row);
  }
}

void DownloadFlow::PauseSelected() {
  for (int row = 0; row < tasks_.RowCount(); ++row) {
    if (tasks_.Selected(row)) StopRow(row);
  }
}

void DownloadFlow::SelectAll() {
  tasks_.BeginUpdate();
  for (int row = 0; row < tasks_.RowCount(); ++row) tasks_.SetSelected(row, true);
  tasks_.EndUpdate();
}

void DownloadFlow::InvertSelection() {
  tasks_.BeginUpdate();
  for (int row = 0; row < tasks_.RowCount(); ++row) tasks_.SetSelected(row, !tasks_.Selected(row));
  tasks_.EndUpdate();
}

void DownloadFlow::OpenSelectedUrl() {
  // Works on a single selected row and does nothing without a window.
  int row = tasks_.SelectedRow();
  if (row < 0 || !window_) return;
  window_->OpenWithShell(tasks_.Cell(kColUrl, row));
}

void DownloadFlow::CellClick(int column, int row) {
  if (row < 0 || row >= tasks_.RowCount()) return;
  if (column == kColSend) {
    // The finished file is expected at download/<title>.txt, with the title's file-name characters
    // replaced.
    Text file =
        AppPath() + u"download/" + ReplaceFileNameChars(tasks_.Cell(kColTitle, row)) + u".txt";
    if (!window_) return;
    if (FileExists(file)) {
      window_->OpenSendDialog(file, false);
    } else {
      window_->ShowMessage(kSendNotReadyMessage);
    }
  } else if (column == kColDown) {
    StartRow(row);
  }
}

void DownloadFlow::CellDblClick(int, int row) {
  if (row < 0 || row >= tasks_.RowCount()) return;
  // Works on the whole selection: it pauses the selection when the clicked row runs and starts it
  // otherwise.
  if (!tasks_.Cell(kColTaskId, row).empty()) {
    PauseSelected();
  } else {
    StartSelected();
  }
}

// Passing -1 stops every script the manager runs.
void DownloadFlow::FormClose() { StopRow(-1); }

}  // namespace leafcast
