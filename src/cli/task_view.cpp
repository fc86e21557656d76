/*
 * Shows the task list in a terminal. Helpers turn a state text into a category, a title into a
 * fixed-width cell and a progress value into a bar with a percentage. LiveTaskView draws only
 * after an observer call marks it dirty, or when forced. It then redraws the whole frame in place
 * with cursor-up and line-clear codes, putting running and waiting rows first. ChangeLineView
 * keeps, per row, the category it last printed, follows inserts and removals, and prints only when
 * that category changes.
 */
#include "cli/task_view.h"

#include <algorithm>
#include <cmath>

namespace leafcast::cli {
namespace {

// Every code unit from U+1100 up counts two columns, but surrogate halves count one each, so a
// pair outside the basic plane takes two in total.
int ColumnsOf(char16_t c) { return c >= 0x1100 && !(c >= 0xD800 && c <= 0xDFFF) ? 2 : 1; }

std::string StateText(const Text& state) {
  std::string category = StateCategory(state);
  // A speed text is shown as written; a known state is shown by its category name.
  return category == "running" ? TextToUtf8(state) : category;
}

// Busy rows first (running, then waiting), then the others, in row order.
int Rank(const std::string& category) {
  // Both "running" (a speed) and "run" rank 0, so active rows sort ahead of waiting ones.
  if (category == "running" || category == "run") return 0;
  if (category == "wait") return 1;
  return 2;
}

}  // namespace

std::string ProgressBar(double progress, int width) {
  // NaN or infinite progress draws as empty, and other values are clamped to 0..1. Example: 0.456
  // at width 20 fills lround(9.12) = 9 cells and shows 46%.
  double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
  int filled = static_cast<int>(std::lround(p * width));
  std::string bar = "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
  std::string percent = std::to_string(static_cast<int>(std::lround(p * 100))) + "%";
  // The percent is padded to five characters so bars line up: "46%" gets two spaces and "100%"
  // gets one.
  return bar + std::string(5 - percent.size(), ' ') + percent;
}

std::string FitColumns(const Text& text, int columns) {
  Text out;
  int used = 0;
  for (char16_t c : text) {
    // Line breaks and tabs become spaces so a title cannot break its one-line row.
    if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
    int w = ColumnsOf(c);
    // Stops before a character that would overflow, so a wide character at the edge is dropped and
    // its column is filled with padding.
    if (used + w > columns) break;
    out += c;
    used += w;
  }
  return TextToUtf8(out) + std::string(columns - used, ' ');
}

std::string StateCategory(const Text& state) {
  if (state == task_state::kReady) return "ready";
  if (state == task_state::kWait) return "wait";
  if (state == task_state::kRun) return "run";
  if (state == task_state::kOver) return "over";
  if (state == task_state::kStop) return "stop";
  // Any text that is not one of the fixed states is taken as a speed.
  return "running";
}

void LiveTaskView::Draw(bool force) {
  if (!dirty_ && !force) return;
  dirty_ = false;
  int rows = tasks_.RowCount();
  int counts[3] = {0, 0, 0};
  int over = 0;
  std::vector<std::pair<int, int>> order;
  for (int row = 0; row < rows; ++row) {
    std::string category = StateCategory(tasks_.Cell(kColState, row));
    ++counts[Rank(category)];
    if (category == "over") ++over;
    order.emplace_back(Rank(category), row);
  }
  // The stable sort keeps row order within each rank.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Two lines are set aside for the summary and the "... more" line, but at least one row is
  // shown.
  int shown = std::min<int>(rows, std::max(1, lines_ - 2));
  std::string frame;
  // Moves the cursor up over the previous frame so this one overwrites it.
  if (drawn_lines_ > 0) frame += "\x1b[" + std::to_string(drawn_lines_) + "A";
  // Each line returns to column 0 and clears itself before writing.
  auto line = [&](const std::string& text) { frame += "\r\x1b[2K" + text + "\n"; };
  line(std::to_string(rows) + " tasks: " + std::to_string(counts[0]) + " running, " +
       std::to_string(counts[1]) + " waiting, " + std::to_string(over) + " over");
  const int bar = 20;
  const int state_columns = 14;
  // Titles get whatever is left after the state, the bar and ten columns for the gaps and percent,
  // but never fewer than ten.
  const int title_columns = std::max(10, columns_ - state_columns - bar - 10);
  for (int i = 0; i < shown; ++i) {
    int row = order[i].second;
    line(FitColumns(tasks_.Cell(kColTitle, row), title_columns) + "  " +
         FitColumns(Utf8ToText(StateText(tasks_.Cell(kColState, row))), state_columns) + " " +
         ProgressBar(tasks_.Progress(row), bar));
  }
  int lines = 1 + shown;
  if (rows > shown) {
    line("... " + std::to_string(rows - shown) + " more");
    ++lines;
  }
  // Lines left from a longer frame are cleared.
  for (int i = lines; i < drawn_lines_; ++i) line("");
  // The tallest frame height is kept, because cleared lines were printed too; the next redraw must
  // move up past all of them.
  drawn_lines_ = std::max(lines, drawn_lines_);
  out_ << frame << std::flush;
}

void LiveTaskView::PrintAbove(const std::string& line) {
  std::string text;
  // Jumps to the top of the list and clears everything below, so the line takes the list's place
  // and the forced redraw starts under it without moving up.
  if (drawn_lines_ > 0) text += "\x1b[" + std::to_string(drawn_lines_) + "A\r\x1b[J";
  out_ << text << line << '\n';
  drawn_lines_ = 0;
  Draw(true);
}

void ChangeLineView::RowsInserted(int first, int count) {
  // New rows start with an empty category, so their first change prints unless the state is ready.
  shown_.insert(shown_.begin() + first, count, std::string());
}

void ChangeLineView::RowsRemoved(int first, int count) {
  shown_.erase(shown_.begin() + first, shown_.begin() + first + count);
}

void ChangeLineView::RowsChanged(int first, int last) {
  // Rows beyond the tracked list are ignored.
  for (int row = first; row <= last && row < static_cast<int>(shown_.size()); ++row) {
    const Text& state = tasks_.Cell(kColState, row);
    std::string category = StateCategory(state);
    if (category == shown_[row]) continue;
    shown_[row] = category;
    if (category == "ready") continue;
    out_ << "[" << row << "] " << TextToUtf8(tasks_.Cell(kColTitle, row)) << ": "
         << StateText(state) << '\n'
         << std::flush;
  }
}

}  // namespace leafcast::cli
