/*
 * Checks the task list's fixed column table and how row changes reach observers. A recording
 * observer turns each callback into a string. The second test then compares the order and ranges
 * of these events around a BeginUpdate/EndUpdate batch.
 */
#include "shell/task_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leafcast {
namespace {

class RecordingObserver : public TaskListObserver {
 public:
  void RowsInserted(int first, int count) override {
    events.push_back("insert " + std::to_string(first) + "+" + std::to_string(count));
  }
  void RowsRemoved(int first, int count) override {
    events.push_back("remove " + std::to_string(first) + "+" + std::to_string(count));
  }
  void RowsChanged(int first, int last) override {
    events.push_back("change " + std::to_string(first) + ".." + std::to_string(last));
  }
  std::vector<std::string> events;
};

TEST(TaskListTest, ColumnsInTheirOrder) {
  const char16_t* names[] = {u"ICON", u"STATE", u"TITLE", u"URL",   u"DOWN",
                             u"SEND", u"DESC",  u"SITE",  u"TASKID"};
  for (int i = 0; i < kTaskColumnCount; ++i) {
    EXPECT_EQ(Text(TaskColumns()[i].name), names[i]);
    // Column lookup by name ignores case, as the lowercase "taskid" shows.
    EXPECT_EQ(TaskColumnIndex(names[i]), i);
  }
  EXPECT_EQ(TaskColumnIndex(u"taskid"), kColTaskId);
  EXPECT_EQ(TaskColumnIndex(u"nothing"), -1);
  EXPECT_FALSE(TaskColumns()[kColDesc].visible);
  EXPECT_STREQ(TaskColumns()[kColState].header, "状态");
}

TEST(TaskListTest, ChangesInABatchReachObserversAsOneRangeAndBeforeAnyInsertOrRemove) {
  TaskList list;
  RecordingObserver observer;
  list.AddObserver(&observer);
  for (int i = 0; i < 5; ++i) list.AppendRow();
  list.SetCell(kColState, 1, u"a");
  list.SetCell(kColState, 1, u"a");  // no change, no event
  list.BeginUpdate();
  list.SetCell(kColState, 3, u"b");
  list.SetProgress(2, 0.5);
  list.SetSelected(4, true);
  // Inside a batch nothing is reported yet; the last event is still the unbatched change to row 1.
  EXPECT_EQ(observer.events.back(), "change 1..1");
  list.EndUpdate();
  // Rows 3, 2 and 4 changed in the batch and come out as the single range 2..4.
  EXPECT_EQ(observer.events.back(), "change 2..4");

  // A row removed in a batch: the pending change is reported first, while
  // its row numbers are still right.
  list.BeginUpdate();
  list.SetCell(kColTitle, 4, u"x");
  list.DeleteRow(0);
  list.EndUpdate();
  std::vector<std::string> tail(observer.events.end() - 2, observer.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"change 4..4", "remove 0+1"}));
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_EQ(list.Cell(kColTitle, 3), u"x");
  // The selection on row 4 moves to 3 when row 0 is deleted, as the title did.
  EXPECT_EQ(list.SelectedRow(), 3);
  EXPECT_THROW(list.Cell(kColTitle, 4), std::out_of_range);
  list.RemoveObserver(&observer);
  list.AppendRow();
  // After RemoveObserver the append sends this observer nothing, so its last event is still the
  // removal.
  EXPECT_EQ(observer.events.back(), "remove 0+1");
}

}  // namespace
}  // namespace leafcast
