#pragma once

// Progress and speed of one transfer at a time, as the task list shows them.
//
// The transfer's thread calls Begin and Work; any other thread may read
// Progress and Speed at any time and gets a whole value.

#include <cstdint>
#include <mutex>
#include <string>

#include "text/code_page.h"

namespace leafcast {

class SpeedCalc {
 public:
  // A transfer starts: the clock restarts and the expected size is kept
  // (0 or less: not announced). Progress and speed keep their old values
  // until the first Work.
  void Begin(int64_t max_count, int64_t now_ms);
  // `count` bytes moved so far in this transfer.
  void Work(int64_t count, int64_t now_ms);

  // Percent with two decimals; -1 when the size is not announced; 0 before
  // the first transfer.
  double Progress() const;
  // For example "1.25MB/S"; empty before the first measurable interval.
  Text Speed() const;
  void SetProgress(double progress);
  void SetSpeed(Text speed);

 private:
  mutable std::mutex mutex_;
  int64_t begin_ms_ = 0;
  int64_t max_count_ = 0;
  double progress_ = 0;
  Text speed_;
};

// "0.00" followed by the largest of GB, MB, KB (powers of 1024) in which the
// value rounded to two decimals is at least 1, else Byte; then "/S".
std::string SpeedText(int64_t count, double seconds);

// count * 100 / max rounded to two decimals.
double ProgressPercent(int64_t count, int64_t max_count);

}  // namespace leafcast
