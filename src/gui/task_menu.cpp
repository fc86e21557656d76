/*
 * Builds the grid's pop-up menu of seven actions in display order. Each caption carries its
 * accelerator after an ampersand, and each action gets an object name it can be found by.
 */
#include "gui/task_menu.h"

namespace leafcast {
namespace {

// Adds one action at the end of the menu, names it with the Latin-1 `name`, and returns it so the
// constructor can keep it in a public field.
QAction* AddItem(QMenu* menu, const char16_t* caption, const char* name) {
  QAction* action = menu->addAction(QString::fromUtf16(caption));
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

TaskMenu::TaskMenu(QWidget* parent) : QMenu(parent) {
  start_mnu = AddItem(this, u"开始下载(&S)", "StartMnu");
  pause_mnu = AddItem(this, u"暂停下载(&P)", "PauseMnu");
  del_mnu = AddItem(this, u"删除选择(&D)", "DelMnu");
  del_all_mnu = AddItem(this, u"删除全部(&C)", "DelAllMnu");
  addSeparator()->setObjectName(QStringLiteral("N1"));
  select_all_mnu = AddItem(this, u"全选(&A)", "SelectAllMnu");
  re_sel_mnu = AddItem(this, u"反选(&R)", "ReSelMnu");
  open_url_mnu = AddItem(this, u"打开网址(&P)", "OpenUrlMnu");
}

}  // namespace leafcast
