#pragma once

// The shell's task list as a Qt table model for the grid: one row per task,
// the nine columns in order, headers from the column table. It follows the
// task list's change notifications, which arrive batched once per speed
// tick as one range of rows. A fingerprint of every row tells which rows
// and columns of that range really changed, so a sorted view of many
// thousand rows re-sorts only when a sorted column changed, not on every
// speed text.

#include <QAbstractTableModel>
#include <array>
#include <cstddef>
#include <vector>

#include "shell/task_list.h"

namespace leafcast {

// The running task's progress (0..1, a double) in the STATE cell; invalid
// when no task runs for the row.
inline constexpr int kProgressRole = Qt::UserRole + 1;
// The row's selection in the task list (a bool), in every cell.
inline constexpr int kSelectedRole = Qt::UserRole + 2;

class TaskTableModel : public QAbstractTableModel, private TaskListObserver {
  Q_OBJECT

 public:
  explicit TaskTableModel(TaskList& tasks, QObject* parent = nullptr);
  ~TaskTableModel() override;

  TaskList& tasks() { return tasks_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  // The selection of rows first..last may have changed in the list.
  void rowsChangedInList(int first, int last);

 private:
  void RowsInserted(int first, int count) override;
  void RowsRemoved(int first, int count) override;
  void RowsChanged(int first, int last) override;

  struct Fingerprint {
    std::array<std::size_t, kTaskColumnCount> cells{};
    double progress = 0;
    bool selected = false;
  };
  Fingerprint FingerprintOf(int row) const;

  TaskList& tasks_;
  std::vector<Fingerprint> shown_;  // what the views last heard, per row
};

}  // namespace leafcast
