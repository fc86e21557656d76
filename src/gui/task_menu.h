#pragma once

// The grid's pop-up menu: its items, captions and accelerators. The window
// connects each item to what it does.

#include <QMenu>

namespace leafcast {

class TaskMenu : public QMenu {
  Q_OBJECT

 public:
  explicit TaskMenu(QWidget* parent = nullptr);

  QAction* start_mnu = nullptr;
  QAction* pause_mnu = nullptr;
  QAction* del_mnu = nullptr;
  QAction* del_all_mnu = nullptr;
  QAction* select_all_mnu = nullptr;
  QAction* re_sel_mnu = nullptr;
  QAction* open_url_mnu = nullptr;
};

}  // namespace leafcast
