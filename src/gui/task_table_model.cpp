#include "gui/task_table_model.h"

namespace leafcast {

TaskTableModel::TaskTableModel(TaskList& tasks, QObject* parent)
    : QAbstractTableModel(parent), tasks_(tasks) {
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
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) ||
      index.row() >= tasks_.RowCount()) {
    return false;
  }
  tasks_.SetCell(index.column(), index.row(), value.toString().toStdU16String());
  return true;
}

void TaskTableModel::RowsInserted(int first, int count) {
  beginInsertRows(QModelIndex(), first, first + count - 1);
  endInsertRows();
}

void TaskTableModel::RowsRemoved(int first, int count) {
  beginRemoveRows(QModelIndex(), first, first + count - 1);
  endRemoveRows();
}

void TaskTableModel::RowsChanged(int first, int last) {
  emit dataChanged(index(first, 0), index(last, kTaskColumnCount - 1));
  emit rowsChangedInList(first, last);
}

}  // namespace leafcast
