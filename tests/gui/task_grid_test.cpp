/*
 * Drives the task grid through the real main window. Clicks, modifier clicks and double-clicks
 * land on cell centres, and menu actions are triggered directly. Each test then reads back both
 * the grid's model and the task list behind it. Rows are addressed by their task-list index and
 * mapped to a view row through ViewRowOf, so sorting never changes which task a helper hits. Each
 * test calls Start before adding rows, and states that change asynchronously, such as pausing or
 * ending, are polled rather than read at once.
 */
#include "gui/task_grid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMessageBox>

#include "gui/task_menu.h"
#include "gui/task_table_model.h"
#include "main_window_fixture.h"

namespace leafcast {
namespace {

using testing::EvalJs;
using testing::kWaitMs;
using testing::MainWindowTest;

class TaskGridTest : public MainWindowTest {
 protected:
  TaskGrid* Grid() { return window_->grid(); }
  TaskMenu* Menu() { return window_->menu(); }

  // Converts the task-list row to its current view row first, since a sorted grid shows tasks in
  // another order; clicks land at the centre of that cell's visual rectangle.
  QPoint CellCenter(int column, int row) {
    const int shown = Grid()->ViewRowOf(row);
    return Grid()->visualRect(Grid()->model()->index(shown, column)).center();
  }
  void Click(int column, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, modifiers, CellCenter(column, row));
  }
  void DoubleClick(int column, int row) {
    // A real double-click: press, release, then the double-click event.
    Click(column, row);
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(column, row));
  }
  // Reads the selection from the task list itself rather than from the view, so tests can check
  // that grid clicks reach the list; rows come out in ascending order.
  std::vector<int> SelectedInList() {
    std::vector<int> rows;
    for (int row = 0; row < Tasks().RowCount(); ++row) {
      if (Tasks().Selected(row)) rows.push_back(row);
    }
    return rows;
  }
  // Counts whole selected rows in the view's selection model, the other side of the list/view
  // agreement.
  int SelectedInView() { return Grid()->selectionModel()->selectedRows().size(); }
  // Polls for up to kWaitMs because pausing and ending a task change the state text
  // asynchronously; returns false on timeout.
  bool WaitForState(int row, const Text& state) {
    return QTest::qWaitFor([&] { return State(row) == state; }, kWaitMs);
  }
};

TEST_F(TaskGridTest, ColumnsHeadersWidthsAndCells) {
  Start();
  AddRows(2);
  QAbstractItemModel* model = Grid()->model();
  ASSERT_EQ(model->rowCount(), 2);
  ASSERT_EQ(model->columnCount(), kTaskColumnCount);
  const QStringList headers = {"", "状态", "标题", "地址", "下载", "发送", "简介", "", ""};
  // Base widths in unscaled pixels for the visible columns below kColDesc; each is multiplied by
  // the window scale and rounded to the nearest pixel, e.g. 136 at scale 1.5 gives 204.
  const int widths[] = {25, 35, 136, 196, 73, 85};
  for (int column = 0; column < kTaskColumnCount; ++column) {
    EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), headers[column]) << column;
    // Every column from kColDesc on is hidden, which is why widths covers only the columns before
    // it.
    EXPECT_EQ(Grid()->isColumnHidden(column), column >= kColDesc) << column;
    if (column < kColDesc) {
      EXPECT_EQ(Grid()->columnWidth(column),
                static_cast<int>(widths[column] * window_->scale() + 0.5));
    }
  }
  EXPECT_FALSE(Grid()->horizontalHeader()->sectionsMovable());
  EXPECT_EQ(model->index(1, kColIcon).data().toInt(), 0);  // skin/icon/book.png
  EXPECT_EQ(model->index(1, kColState).data().toString(), "准备");
  EXPECT_EQ(model->index(1, kColTitle).data().toString(), "Book 1");
  EXPECT_EQ(model->index(1, kColDown).data().toString(), "下载");
  EXPECT_EQ(model->index(1, kColSend).data().toString(), "发送");
  // A row that is not running carries no progress value at all, not a zero.
  EXPECT_FALSE(model->index(1, kColState).data(kProgressRole).isValid());
  EXPECT_TRUE(model->flags(model->index(0, kColTitle)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model->flags(model->index(0, kColUrl)) & Qt::ItemIsEditable);

  // The link cells show a hand; the others do not.
  QTest::mouseMove(Grid()->viewport(), CellCenter(kColDown, 0));
  EXPECT_EQ(Grid()->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(Grid()->viewport(), CellCenter(kColTitle, 0));
  EXPECT_EQ(Grid()->viewport()->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseMove(Grid()->viewport(), CellCenter(kColSend, 1));
  EXPECT_EQ(Grid()->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(TaskGridTest, MenuCaptionsAndAccelerators) {
  Start();
  QStringList captions;
  QStringList names;
  for (QAction* action : Menu()->actions()) {
    captions << (action->isSeparator() ? "-" : action->text());
    names << action->objectName();
  }
  EXPECT_EQ(captions, (QStringList{"开始下载(&S)", "暂停下载(&P)", "删除选择(&D)", "删除全部(&C)",
                                   "-", "全选(&A)", "反选(&R)", "打开网址(&P)"}));
  EXPECT_EQ(names, (QStringList{"StartMnu", "PauseMnu", "DelMnu", "DelAllMnu", "N1", "SelectAllMnu",
                                "ReSelMnu", "OpenUrlMnu"}));
  AddRows(1);
  // Emitting the signal directly opens the context menu at a title cell without a real
  // right-click; the wait is needed because the menu appears asynchronously.
  emit Grid()->customContextMenuRequested(CellCenter(kColTitle, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Menu()->isVisible(); }, kWaitMs));
  // Hidden so the open popup does not outlive the test.
  Menu()->hide();
}

TEST_F(TaskGridTest, SelectionIsTheTaskListsBothWays) {
  Start();
  AddRows(5);
  Click(kColTitle, 1);
  // Control adds row 3 to row 1 instead of replacing the selection.
  Click(kColTitle, 3, Qt::ControlModifier);
  EXPECT_EQ(SelectedInList(), (std::vector<int>{1, 3}));
  // Shift extends from the last clicked row 3 to row 4 and keeps row 1; the column clicked does
  // not matter.
  Click(kColUrl, 4, Qt::ShiftModifier);
  EXPECT_EQ(SelectedInList(), (std::vector<int>{1, 3, 4}));

  Menu()->select_all_mnu->trigger();
  EXPECT_EQ(SelectedInList(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(SelectedInView(), 5);
  // A plain click replaces the full selection with just this row.
  Click(kColTitle, 2);
  EXPECT_EQ(SelectedInList(), (std::vector<int>{2}));
  // Inverts the selection: the four unselected rows become selected and row 2 drops out, in both
  // the list and the view.
  Menu()->re_sel_mnu->trigger();
  EXPECT_EQ(SelectedInList(), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(SelectedInView(), 4);
  EXPECT_FALSE(Grid()->selectionModel()->isRowSelected(Grid()->ViewRowOf(2)));
}

TEST_F(TaskGridTest, ClicksAndMenuStartPauseAndDeleteRealTasks) {
  Start();
  AddRows(6);

  // A click on DOWN starts that row; a second click on a running row does
  // nothing.
  Click(kColDown, 0);
  EXPECT_EQ(State(0), u"run");
  // The task id cell is filled once the row has a running task; comparing it after the second
  // click shows that no new task was made.
  const Text task0 = Tasks().Cell(kColTaskId, 0);
  ASSERT_FALSE(task0.empty());
  Click(kColDown, 0);
  EXPECT_EQ(Tasks().Cell(kColTaskId, 0), task0);

  // The menu starts and pauses the selected rows.
  Click(kColTitle, 1);
  Click(kColTitle, 2, Qt::ControlModifier);
  Menu()->start_mnu->trigger();
  EXPECT_EQ(State(1), u"run");
  EXPECT_EQ(State(2), u"run");
  // Row 3 was not selected, so it keeps the caption of a row never started.
  EXPECT_EQ(State(3), u"准备");
  Menu()->pause_mnu->trigger();
  // Pausing completes asynchronously, so the states are polled rather than read.
  ASSERT_TRUE(WaitForState(1, u"stop"));
  ASSERT_TRUE(WaitForState(2, u"stop"));

  // A double-click starts an idle row and pauses a running one.
  DoubleClick(kColTitle, 3);
  EXPECT_EQ(State(3), u"run");
  DoubleClick(kColTitle, 3);
  ASSERT_TRUE(WaitForState(3, u"stop"));

  // A task that ends by itself is over.
  EndTask(task0);
  ASSERT_TRUE(WaitForState(0, u"over"));

  // Delete the selected row, then all.
  Click(kColTitle, 5);
  // Only row 5 is selected, so one row goes; the title check below shows the rows before it keep
  // their order.
  Menu()->del_mnu->trigger();
  EXPECT_EQ(Tasks().RowCount(), 5);
  EXPECT_EQ(Grid()->model()->rowCount(), 5);
  EXPECT_EQ(Tasks().Cell(kColTitle, 4), u"Book 4");
  Menu()->del_all_mnu->trigger();
  EXPECT_EQ(Tasks().RowCount(), 0);
  EXPECT_EQ(Grid()->model()->rowCount(), 0);
  // Deleting stops the running tasks, and all their scripts must end within the limit.
  EXPECT_TRUE(app_->WaitForScripts(std::chrono::seconds(20)));
}

TEST_F(TaskGridTest, SendClickOnAnUnfinishedRowTellsTheUser) {
  Start();
  AddRows(1);
  Click(kColSend, 0);
  QMessageBox* box = nullptr;
  // The message box may appear after the click returns, so it is looked up among the window's
  // children until found.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = window_->findChild<QMessageBox*>()) != nullptr; },
                              kWaitMs));
  EXPECT_EQ(box->text(), "请先双击下载完毕后再发送...");
  box->close();
}

TEST_F(TaskGridTest, SortedRowsStillActOnTheirOwnTask) {
  Start();
  AddRows(3);
  // Sorting descending by title reverses the three rows, so the view order and the task-list order
  // now differ.
  Grid()->sortByColumn(kColTitle, Qt::DescendingOrder);
  // "Book 2" is now on top.
  EXPECT_EQ(Grid()->model()->index(0, kColTitle).data().toString(), "Book 2");
  // Clicks view row 0 directly, without CellCenter, to show that the click is mapped back to the
  // task it displays.
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    Grid()->visualRect(Grid()->model()->index(0, kColDown)).center());
  // Task-list row 2 started while row 0 stayed idle, and the selection follows the clicked task.
  EXPECT_EQ(State(2), u"run");
  EXPECT_EQ(State(0), u"准备");
  EXPECT_EQ(SelectedInList(), (std::vector<int>{2}));
}

TEST_F(TaskGridTest, RunningRowsShowSpeedTextAndProgress) {
  Start();
  AddRows(1);
  Click(kColDown, 0);
  ASSERT_FALSE(Tasks().Cell(kColTaskId, 0).empty());
  QAbstractItemModel* model = Grid()->model();
  // The flow reports speed and progress on its tick; here straight into the
  // list as the tick would.
  Tasks().BeginUpdate();
  Tasks().SetCell(kColState, 0, u"12.50KB/S");
  Tasks().SetProgress(0, 0.4);
  Tasks().EndUpdate();
  // While running, the state column shows the speed text and the progress role carries the
  // fraction.
  EXPECT_EQ(model->index(0, kColState).data().toString(), "12.50KB/S");
  EXPECT_DOUBLE_EQ(model->index(0, kColState).data(kProgressRole).toDouble(), 0.4);
  EndTask(Tasks().Cell(kColTaskId, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return State(0) == u"over"; }, kWaitMs));
  // Once the task is over, the progress value is removed again.
  EXPECT_FALSE(model->index(0, kColState).data(kProgressRole).isValid());
}

// Closing the window stops every script, download tasks and page scripts
// alike, and they all end within a bounded time.
TEST_F(TaskGridTest, ClosingStopsEveryScript) {
  // A script that never returns, so only the close path can end it.
  home_.Write("app/do_forever.dst", "while (true) sleep(20);\n");
  Start();
  AddRows(4);
  Menu()->select_all_mnu->trigger();
  Menu()->start_mnu->trigger();
  // Starts one more script from the search page; a positive id means it was accepted, which makes
  // four task scripts plus this one.
  EXPECT_GT(EvalJs(Search(), "window.external.run('forever', 'f', '')")->toInt(), 0);
  EXPECT_EQ(app_->ScriptManage().ScriptCount(), 5);
  window_->close();
  EXPECT_FALSE(window_->isVisible());
  ASSERT_TRUE(app_->WaitForScripts(std::chrono::seconds(20)));
  // Stopped tasks are left in the stop state, not over, because they did not end by themselves.
  for (int row = 0; row < 4; ++row) EXPECT_EQ(State(row), u"stop") << row;
}

}  // namespace
}  // namespace leafcast
