#pragma once

// The task grid: one row per task of the task list, whole-row selection of
// several rows, sortable columns that cannot be moved, link cells with a
// hand cursor. Its selection is the task list's: a selection made here is
// written into the list, and one the shell makes there shows here. It
// speaks in task-list row numbers, whatever the sort order on screen.

#include <QTableView>

class QItemSelection;
class QSortFilterProxyModel;

namespace leafcast {

class TaskCellDelegate;
class TaskTableModel;

class TaskGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TaskGrid(QWidget* parent = nullptr);

  // Shows the task list; `scale` multiplies the column widths (screen DPI).
  void SetTaskModel(TaskTableModel* model, double scale = 1.0);
  void SetIcons(QList<QPixmap> icons);

  // The task-list row shown at a viewport position, -1 for none.
  int RowAt(const QPoint& viewport_pos) const;
  // Where the task-list row is shown now, -1 when it is not.
  int ViewRowOf(int row) const;

 signals:
  // A click or double-click on a cell, in task-list row numbers.
  void cellClicked(int column, int row);
  void cellDoubleClicked(int column, int row);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int SourceRow(const QModelIndex& index) const;
  void WriteSelection(const QItemSelection& selected, const QItemSelection& deselected);
  void ReadSelection(int first, int last);

  TaskTableModel* model_ = nullptr;
  QSortFilterProxyModel* sorted_;
  TaskCellDelegate* delegate_;
  bool syncing_ = false;
};

}  // namespace leafcast
