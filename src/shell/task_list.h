#pragma once

// The task list: one row per downloadable item a script found, in nine
// columns whose order is also the order of a download task's variables.
//
// The model lives on the main thread: every read and change happens there
// (script threads hand their additions and removals over). Views follow it
// through TaskListObserver: insertions and removals are reported at once,
// cell changes are gathered and reported as one range when the current batch
// ends (the flow batches a whole speed tick), and before any insertion or
// removal so that row numbers always agree with the model.

#include <array>
#include <mutex>
#include <vector>

#include "text/code_page.h"

namespace leafcast {

enum TaskColumn : int {
  kColIcon,
  kColState,
  kColTitle,
  kColUrl,
  kColDown,
  kColSend,
  kColDesc,
  kColSite,
  kColTaskId,
  kTaskColumnCount
};

struct TaskColumnInfo {
  const char16_t* name;  // ICON, STATE, ...
  const char* header;    // UTF-8; empty when the column has no header
  int width;             // pixels
  bool visible;
};

// The nine columns in index order.
const std::array<TaskColumnInfo, kTaskColumnCount>& TaskColumns();
// The column of that name (case-insensitive), -1 when none.
int TaskColumnIndex(TextView name);

// Row states (the text of STATE); a running row shows its speed text instead.
namespace task_state {
inline const Text kReady = u"\u51c6\u5907";  // "准备"
inline const Text kWait = u"wait";
inline const Text kRun = u"run";
inline const Text kOver = u"over";
inline const Text kStop = u"stop";
}  // namespace task_state

// The link texts of the DOWN and SEND cells.
inline const Text kDownLinkText = u"\u4e0b\u8f7d";  // "下载"
inline const Text kSendLinkText = u"\u53d1\u9001";  // "发送"

class TaskListObserver {
 public:
  virtual ~TaskListObserver() = default;
  virtual void RowsInserted(int first, int count) = 0;
  virtual void RowsRemoved(int first, int count) = 0;
  // Cells, progress or selection of the rows first..last changed.
  virtual void RowsChanged(int first, int last) = 0;
};

class TaskList {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }

  // Appends a row of empty cells; returns its index.
  int AppendRow();
  void DeleteRow(int row);

  // Every cell is text; ICON holds a picture index in decimal ("-1": none).
  const Text& Cell(int column, int row) const;
  void SetCell(int column, int row, Text value);
  int IconOf(int row) const;

  // The progress (0..1) last reported for the row's task.
  double Progress(int row) const;
  void SetProgress(int row, double progress);

  bool Selected(int row) const;
  void SetSelected(int row, bool selected);
  // The first selected row, -1 when none.
  int SelectedRow() const;

  // Change notifications between BeginUpdate and the matching EndUpdate are
  // reported as one range at the end. Nests.
  void BeginUpdate();
  void EndUpdate();

  // Observers are not owned; remove one before it goes.
  void AddObserver(TaskListObserver* observer);
  void RemoveObserver(TaskListObserver* observer);

  // Held by the routines that add and remove rows for their whole run.
  std::recursive_mutex& GridLock() { return grid_lock_; }

 private:
  struct Row {
    std::array<Text, kTaskColumnCount> cells;
    double progress = 0;
    bool selected = false;
  };
  void Changed(int row);
  void FlushChanges();
  const Row& At(int row) const;
  Row& At(int row);

  std::vector<Row> rows_;
  std::vector<TaskListObserver*> observers_;
  int update_depth_ = 0;
  int dirty_first_ = -1;
  int dirty_last_ = -1;
  std::recursive_mutex grid_lock_;
};

}  // namespace leafcast
