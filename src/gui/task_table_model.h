#pragma once

// The shell's task list as a Qt table model for the grid: one row per task,
// the nine columns in order, headers from the column table. It follows the
// task list's change notifications, which arrive batched once per speed
// tick, so a list of many thousand rows costs one repaint a second.

#include <QAbstractTableModel>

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
  // Cells, progress or selection of rows first..last changed in the list.
  void rowsChangedInList(int first, int last);

 private:
  void RowsInserted(int first, int count) override;
  void RowsRemoved(int first, int count) override;
  void RowsChanged(int first, int last) override;

  TaskList& tasks_;
};

}  // namespace leafcast
