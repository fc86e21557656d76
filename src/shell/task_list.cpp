/*
 * Keeps the task rows and tells observers what changed. Cell, progress and selection setters
 * record their row through Changed. Changed reports at once, or only when the outermost EndUpdate
 * ends a batch. AppendRow and DeleteRow flush pending changes before the insertion or removal, so
 * a reported range never uses row numbers from before the count moved. Every row access goes
 * through At, which throws out_of_range for a bad index.
 */
#include "shell/task_list.h"

#include <algorithm>
#include <stdexcept>

#include "text/string_utils.h"

namespace leafcast {

// Built once on first call; headers are UTF-8 literals.
const std::array<TaskColumnInfo, kTaskColumnCount>& TaskColumns() {
  static const std::array<TaskColumnInfo, kTaskColumnCount> columns = {{
      {u"ICON", "", 25, true},
      {u"STATE", "状态", 35, true},
      {u"TITLE", "标题", 136, true},
      {u"URL", "地址", 196, true},
      {u"DOWN", "下载", 73, true},
      {u"SEND", "发送", 85, true},
      {u"DESC", "简介", 186, false},
      {u"SITE", "", 0, false},
      {u"TASKID", "", 0, false},
  }};
  return columns;
}

int TaskColumnIndex(TextView name) {
  const auto& columns = TaskColumns();
  for (int i = 0; i < kTaskColumnCount; ++i) {
    if (SameTextIgnoringCase(columns[i].name, name)) return i;
  }
  return -1;
}

int TaskList::AppendRow() {
  // Pending changes are reported while their row numbers still hold.
  FlushChanges();
  rows_.emplace_back();
  int row = RowCount() - 1;
  for (TaskListObserver* observer : observers_) observer->RowsInserted(row, 1);
  return row;
}

void TaskList::DeleteRow(int row) {
  // An invalid row throws here, before anything is flushed or erased.
  At(row);
  FlushChanges();
  rows_.erase(rows_.begin() + row);
  for (TaskListObserver* observer : observers_) observer->RowsRemoved(row, 1);
}

const Text& TaskList::Cell(int column, int row) const {
  if (column < 0 || column >= kTaskColumnCount) throw std::out_of_range("no such task column");
  return At(row).cells[column];
}

void TaskList::SetCell(int column, int row, Text value) {
  if (column < 0 || column >= kTaskColumnCount) throw std::out_of_range("no such task column");
  Text& cell = At(row).cells[column];
  // An equal value changes nothing and reports nothing.
  if (cell == value) return;
  cell = std::move(value);
  Changed(row);
}

int TaskList::IconOf(int row) const {
  const Text& icon = Cell(kColIcon, row);
  int value = 0;
  bool negative = false;
  // "-12" gives -12, "" and "-" give 0, and "1-" or "x" gives -1.
  for (size_t i = 0; i < icon.size(); ++i) {
    if (i == 0 && icon[i] == u'-') {
      negative = true;
    } else if (icon[i] >= u'0' && icon[i] <= u'9') {
      value = value * 10 + (icon[i] - u'0');
    } else {
      return -1;
    }
  }
  return negative ? -value : value;
}

double TaskList::Progress(int row) const { return At(row).progress; }

void TaskList::SetProgress(int row, double progress) {
  Row& r = At(row);
  if (r.progress == progress) return;
  r.progress = progress;
  Changed(row);
}

bool TaskList::Selected(int row) const { return At(row).selected; }

void TaskList::SetSelected(int row, bool selected) {
  Row& r = At(row);
  if (r.selected == selected) return;
  r.selected = selected;
  Changed(row);
}

int TaskList::SelectedRow() const {
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[i].selected) return i;
  }
  return -1;
}

void TaskList::BeginUpdate() { ++update_depth_; }

void TaskList::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored; only the outermost one flushes.
  if (update_depth_ > 0 && --update_depth_ == 0) FlushChanges();
}

void TaskList::AddObserver(TaskListObserver* observer) { observers_.push_back(observer); }

void TaskList::RemoveObserver(TaskListObserver* observer) { std::erase(observers_, observer); }

void TaskList::Changed(int row) {
  // Changes to rows 5 and then 2 give the range 2..5, so rows between them are reported too.
  dirty_first_ = dirty_first_ < 0 ? row : std::min(dirty_first_, row);
  dirty_last_ = std::max(dirty_last_, row);
  if (update_depth_ == 0) FlushChanges();
}

void TaskList::FlushChanges() {
  if (dirty_first_ < 0) return;
  int first = dirty_first_;
  // Clamped to the rows that exist now; if `first` lies past them, nothing is reported.
  int last = std::min(dirty_last_, RowCount() - 1);
  // Cleared before observers run, so changes they make start a new range.
  dirty_first_ = dirty_last_ = -1;
  if (first > last) return;
  for (TaskListObserver* observer : observers_) observer->RowsChanged(first, last);
}

const TaskList::Row& TaskList::At(int row) const {
  if (row < 0 || row >= RowCount()) throw std::out_of_range("no such task row");
  return rows_[row];
}

TaskList::Row& TaskList::At(int row) {
  if (row < 0 || row >= RowCount()) throw std::out_of_range("no such task row");
  return rows_[row];
}

}  // namespace leafcast
