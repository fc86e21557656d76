#pragma once

// The task list in a terminal. On a terminal LiveTaskView redraws the list in
// place (title, state or speed, a progress bar per row, the busiest rows
// first when they do not all fit); elsewhere ChangeLineView prints one line
// each time a row's state changes (a speed counts as the one state
// "running", so a pipe gets no line per second).

#include <ostream>
#include <string>
#include <vector>

#include "shell/task_list.h"

namespace leafcast::cli {

// "[#####-----]  50%" in `width` columns of bar.
std::string ProgressBar(double progress, int width);

// `text` cut to `columns` terminal columns (wide characters take two),
// padded with spaces to exactly that many.
std::string FitColumns(const Text& text, int columns);

// What a state text means: "ready", "wait", "run", "running" (a speed),
// "over" or "stop".
std::string StateCategory(const Text& state);

class LiveTaskView : public TaskListObserver {
 public:
  LiveTaskView(const TaskList& tasks, std::ostream& out, int columns, int lines)
      : tasks_(tasks), out_(out), columns_(columns), lines_(lines) {}

  void RowsInserted(int, int) override { dirty_ = true; }
  void RowsRemoved(int, int) override { dirty_ = true; }
  void RowsChanged(int, int) override { dirty_ = true; }

  // Redraws when something changed since the last draw (or `force`).
  void Draw(bool force = false);
  // Prints a line above the list (which is drawn again below it).
  void PrintAbove(const std::string& line);

 private:
  const TaskList& tasks_;
  std::ostream& out_;
  int columns_;
  int lines_;
  int drawn_lines_ = 0;
  bool dirty_ = true;
};

class ChangeLineView : public TaskListObserver {
 public:
  ChangeLineView(const TaskList& tasks, std::ostream& out) : tasks_(tasks), out_(out) {}

  void RowsInserted(int first, int count) override;
  void RowsRemoved(int first, int count) override;
  void RowsChanged(int first, int last) override;

 private:
  const TaskList& tasks_;
  std::ostream& out_;
  std::vector<std::string> shown_;  // the category last printed per row
};

}  // namespace leafcast::cli
