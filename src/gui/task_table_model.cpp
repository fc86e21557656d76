/*
 * Presents the task list to Qt views and turns the list's observer callbacks into model signals.
 * `shown_` holds one fingerprint per row, mirroring what the views were last told. Insertions and
 * removals splice that vector between the matching begin and end calls. For a changed range,
 * `RowsChanged` compares fresh fingerprints with the stored ones. It emits `dataChanged` only for
 * the column span that differs, and one `rowsChangedInList` for rows whose selection flipped.
 */
#include "gui/task_table_model.h"

#include <functional>

namespace leafcast {

TaskTableModel::TaskTableModel(TaskList& tasks, QObject* parent)
    : QAbstractTableModel(parent), tasks_(tasks) {
  // The fingerprints are taken before registering as observer, so the first change notification is
  // compared against the rows as they are now.
  for (int row = 0; row < tasks_.RowCount(); ++row) shown_.push_back(FingerprintOf(row));
  tasks_.AddObserver(this);
}

TaskTableModel::~TaskTableModel() { tasks_.RemoveObserver(this); }

int TaskTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : tasks_.RowCount();
}

int TaskTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kTaskColumnCount;
}

QVariant TaskTableModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  const int column = index.column();
  // The list reports a removal after it happened: a view may still ask
  // about the old last row meanwhile.
  if (!index.isValid() || row >= tasks_.RowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (column == kColIcon) return tasks_.IconOf(row);
      return QString::fromStdU16String(tasks_.Cell(column, row));
    case Qt::ToolTipRole:
      if (column == kColTitle || column == kColUrl || column == kColDesc) {
        return QString::fromStdU16String(tasks_.Cell(column, row));
      }
      return {};
    case kProgressRole:
      // Progress is offered only on the state column and only when the row's task-id cell is
      // non-empty; otherwise the value is invalid.
      if (column != kColState || tasks_.Cell(kColTaskId, row).empty()) return {};
      return tasks_.Progress(row);
    case kSelectedRole:
      return tasks_.Selected(row);
    default:
      return {};
  }
}

QVariant TaskTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kTaskColumnCount) {
    return {};
  }
  return QString::fromUtf8(TaskColumns()[section].header);
}

Qt::ItemFlags TaskTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.column() == kColTitle || index.column() == kColDesc) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TaskTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Rejects edits to columns other than title and description, any role but EditRole, and rows the
  // list no longer has.
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) ||
      index.row() >= tasks_.RowCount()) {
    return false;
  }
  tasks_.SetCell(index.column(), index.row(), value.toString().toStdU16String());
  return true;
}

TaskTableModel::Fingerprint TaskTableModel::FingerprintOf(int row) const {
  Fingerprint print;
  for (int column = 0; column < kTaskColumnCount; ++column) {
    // Stores a hash per cell rather than the text, so a row costs a fixed number of words however
    // long its cells are.
    print.cells[column] = std::hash<Text>{}(tasks_.Cell(column, row));
  }
  print.progress = tasks_.Progress(row);
  print.selected = tasks_.Selected(row);
  return print;
}

void TaskTableModel::RowsInserted(int first, int count) {
  // The new rows' fingerprints are read between the begin and end calls, so `shown_` has the same
  // length as the list by the time views query it.
  beginInsertRows(QModelIndex(), first, first + count - 1);
  std::vector<Fingerprint> added;
  for (int row = first; row < first + count; ++row) added.push_back(FingerprintOf(row));
  shown_.insert(shown_.begin() + first, added.begin(), added.end());
  endInsertRows();
}

void TaskTableModel::RowsRemoved(int first, int count) {
  // Erases the same range from `shown_` so its indices keep lining up with the list's rows.
  beginRemoveRows(QModelIndex(), first, first + count - 1);
  shown_.erase(shown_.begin() + first, shown_.begin() + first + count);
  endRemoveRows();
}

void TaskTableModel::RowsChanged(int first, int last) {
  int selection_first = -1;
  int selection_last = -1;
  // Rows past the end of `shown_` are skipped, so a range that reaches beyond the known rows does
  // no out-of-range access.
  for (int row = first; row <= last && row < static_cast<int>(shown_.size()); ++row) {
    const Fingerprint now = FingerprintOf(row);
    Fingerprint& before = shown_[row];
    // `left`/`right` collect the span of changed columns. For example, if columns 2 and 5 changed,
    // one `dataChanged` covers 2..5, including the unchanged 3 and 4.
    int left = kTaskColumnCount;
    int right = -1;
    for (int column = 0; column < kTaskColumnCount; ++column) {
      if (now.cells[column] == before.cells[column]) continue;
      left = std::min(left, column);
      right = column;
    }
    // A progress change widens the span to include the state column, which is where the progress
    // role is served.
    if (now.progress != before.progress) {
      left = std::min<int>(left, kColState);
      right = std::max<int>(right, kColState);
    }
    // Selection changes are gathered into one range from the first to the last flipped row,
    // without emitting `dataChanged`.
    if (now.selected != before.selected) {
      if (selection_first < 0) selection_first = row;
      selection_last = row;
    }
    // The stored fingerprint is updated even when nothing differed, so the next tick compares
    // against this one.
    before = now;
    if (right >= 0) emit dataChanged(index(row, left), index(row, right));
  }
  // Rows 3 and 9 flipping gives a single signal for 3..9. Listeners must tolerate unchanged rows
  // inside the range.
  if (selection_first >= 0) emit rowsChangedInList(selection_first, selection_last);
}

}  // namespace leafcast
