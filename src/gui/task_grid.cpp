/*
 * Shows the task table through a sorting proxy and reports clicks by column and source row.
 * Selection is mirrored both ways between the view and the model's TaskList: WriteSelection copies
 * the view's changes into the list, ReadSelection copies the list's flags back for the rows the
 * model reports changed, and syncing_ stops each from echoing the other. SetTaskModel has to come
 * before any selection handling, since both directions read model_.
 */
#include "gui/task_grid.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

#include "gui/task_cell_delegate.h"
#include "gui/task_table_model.h"

namespace leafcast {

TaskGrid::TaskGrid(QWidget* parent)
    : QTableView(parent),
      sorted_(new QSortFilterProxyModel(this)),
      delegate_(new TaskCellDelegate(this)) {
  setItemDelegate(delegate_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A double-click starts or pauses a task; editing takes F2.
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setMouseTracking(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  verticalHeader()->hide();
  // Fixed row heights keep a grid of many thousand rows cheap to lay out.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  sorted_->setDynamicSortFilter(true);

  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    // The signals carry the source row, so receivers can index the task list however the view is
    // sorted.
    if (index.isValid()) emit cellClicked(index.column(), SourceRow(index));
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit cellDoubleClicked(index.column(), SourceRow(index));
  });
}

void TaskGrid::SetTaskModel(TaskTableModel* model, double scale) {
  model_ = model;
  sorted_->setSourceModel(model);
  setModel(sorted_);
  setSortingEnabled(true);
  for (int column = 0; column < kTaskColumnCount; ++column) {
    const TaskColumnInfo& info = TaskColumns()[column];
    // Widths are scaled and rounded: a 96-pixel column at scale 1.5 gets 144, and a width of 0
    // keeps the default.
    if (info.width > 0) setColumnWidth(column, static_cast<int>(info.width * scale + 0.5));
    setColumnHidden(column, !info.visible);
  }
  // The selection model exists only after setModel, so this connection has to be made here rather
  // than in the constructor.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TaskGrid::WriteSelection);
  connect(model, &TaskTableModel::rowsChangedInList, this, &TaskGrid::ReadSelection);
}

void TaskGrid::SetIcons(QList<QPixmap> icons) {
  delegate_->SetIcons(std::move(icons));
  viewport()->update();
}

int TaskGrid::SourceRow(const QModelIndex& index) const {
  return sorted_->mapToSource(index).row();
}

int TaskGrid::RowAt(const QPoint& viewport_pos) const {
  QModelIndex index = indexAt(viewport_pos);
  return index.isValid() ? SourceRow(index) : -1;
}

int TaskGrid::ViewRowOf(int row) const {
  if (!model_) return -1;
  return sorted_->mapFromSource(model_->index(row, 0)).row();
}

void TaskGrid::WriteSelection(const QItemSelection& selected, const QItemSelection& deselected) {
  // syncing_ keeps the list change this causes from coming back through ReadSelection.
  if (syncing_) return;
  syncing_ = true;
  TaskList& tasks = model_->tasks();
  tasks.BeginUpdate();
  auto write = [&](const QItemSelection& ranges, bool value) {
    for (const QItemSelectionRange& range : ranges) {
      for (int shown = range.top(); shown <= range.bottom(); ++shown) {
        // Ranges are in view order; each row is mapped to its source row, and rows outside the
        // list are skipped.
        const int row = SourceRow(sorted_->index(shown, 0));
        if (row >= 0 && row < tasks.RowCount()) tasks.SetSelected(row, value);
      }
    }
  };
  // Deselections are written before selections, so a row named in both ends up selected.
  write(deselected, false);
  write(selected, true);
  tasks.EndUpdate();
  syncing_ = false;
}

void TaskGrid::ReadSelection(int first, int last) {
  if (syncing_) return;
  TaskList& tasks = model_->tasks();
  QItemSelection select;
  QItemSelection deselect;
  // Rows past the end of the list are ignored, and rows the proxy has no view index for are
  // skipped.
  for (int row = first; row <= last && row < tasks.RowCount(); ++row) {
    const QModelIndex shown = sorted_->mapFromSource(model_->index(row, 0));
    if (!shown.isValid()) continue;
    const bool want = tasks.Selected(row);
    // Only rows whose view state differs are collected, so an unchanged range makes no selection
    // change.
    if (want == selectionModel()->isRowSelected(shown.row())) continue;
    (want ? select : deselect).select(shown, shown);
  }
  if (select.isEmpty() && deselect.isEmpty()) return;
  syncing_ = true;
  // The Rows flag selects whole rows, in line with the SelectRows behaviour set in the
  // constructor.
  selectionModel()->select(select, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  selectionModel()->select(deselect, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  syncing_ = false;
}

void TaskGrid::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // The hand cursor shows only over non-empty DOWN or SEND cells; the mouse tracking turned on in
  // the constructor delivers these moves without a pressed button.
  const bool on_link = index.isValid() &&
                       (index.column() == kColDown || index.column() == kColSend) &&
                       !index.data().toString().isEmpty();
  viewport()->setCursor(on_link ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QTableView::mouseMoveEvent(event);
}

}  // namespace leafcast
