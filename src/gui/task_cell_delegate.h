#pragma once

// How the grid paints its cells: the row's picture in ICON, the state text
// with a thin progress bar under it in STATE, and the two link cells (DOWN
// blue, SEND lime green, both underlined). Everything else is plain text.

#include <QList>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace leafcast {

class TaskCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // `icons` are the task-list pictures, addressed by the ICON cell's index.
  explicit TaskCellDelegate(QObject* parent = nullptr);

  void SetIcons(QList<QPixmap> icons) { icons_ = std::move(icons); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  void PaintIcon(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const;
  void PaintState(QPainter* painter, const QStyleOptionViewItem& option,
                  const QModelIndex& index) const;
  void PaintLink(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                 const QColor& color) const;

  QList<QPixmap> icons_;
};

}  // namespace leafcast
