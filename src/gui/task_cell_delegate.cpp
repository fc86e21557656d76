/*
 * Paints task grid cells by column. ICON draws the styled item background without text and centres
 * the pixmap that the cell's number selects from icons_; STATE draws the normal cell and then a
 * progress bar from kProgressRole along its bottom; DOWN and SEND draw their text underlined in a
 * fixed colour. Every other column uses the default painting.
 */
#include "gui/task_cell_delegate.h"

#include <QApplication>
#include <QPainter>

#include "gui/task_table_model.h"

namespace leafcast {
namespace {

const QColor kDownColor(Qt::blue);
const QColor kSendColor(0x32, 0xcd, 0x32);  // lime green
const QColor kProgressColor(0x3c, 0x9c, 0xe0);
constexpr int kProgressHeight = 3;

}  // namespace

TaskCellDelegate::TaskCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TaskCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  switch (index.column()) {
    case kColIcon:
      PaintIcon(painter, option, index);
      return;
    case kColState:
      PaintState(painter, option, index);
      return;
    case kColDown:
      PaintLink(painter, option, index, kDownColor);
      return;
    case kColSend:
      PaintLink(painter, option, index, kSendColor);
      return;
    default:
      QStyledItemDelegate::paint(painter, option, index);
  }
}

void TaskCellDelegate::PaintIcon(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // The text is cleared so the cell's number is not printed under the picture, while the styled
  // background keeps the selection and hover look.
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.text.clear();
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
  bool ok = false;
  const int picture = index.data(Qt::DisplayRole).toInt(&ok);
  // A non-numeric value or an index outside icons_ leaves only the background.
  if (!ok || picture < 0 || picture >= icons_.size()) return;
  const QPixmap& pixmap = icons_[picture];
  // Sized by the device-independent size, so a high-dpi pixmap keeps its layout size instead of
  // its pixel count.
  QRect target(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
  target.moveCenter(option.rect.center());
  painter->drawPixmap(target, pixmap);
}

void TaskCellDelegate::PaintState(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const QVariant progress = index.data(kProgressRole);
  // Without a progress value only the state text is drawn.
  if (!progress.isValid()) return;
  const double fraction = std::clamp(progress.toDouble(), 0.0, 1.0);
  // The bar is 3 pixels high along the cell's bottom, inset 2 pixels at each side and 1 from the
  // bottom; a cell 100 wide at progress 0.5 gives a track 96 wide and a filled part of 48.
  QRect track = option.rect.adjusted(2, 0, -2, -1);
  track.setTop(track.bottom() - kProgressHeight + 1);
  painter->save();
  painter->fillRect(track, option.palette.color(QPalette::Midlight));
  QRect done = track;
  done.setWidth(static_cast<int>(track.width() * fraction + 0.5));
  painter->fillRect(done, kProgressColor);
  painter->restore();
}

void TaskCellDelegate::PaintLink(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index, const QColor& color) const {
  QStyleOptionViewItem link = option;
  initStyleOption(&link, index);
  link.font.setUnderline(true);
  link.palette.setColor(QPalette::Text, color);
  // HighlightedText gets the same colour, so links in selected rows keep their colour.
  link.palette.setColor(QPalette::HighlightedText, color);
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &link, painter, option.widget);
}

}  // namespace leafcast
