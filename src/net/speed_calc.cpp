#include "net/speed_calc.h"

#include <cstdio>
#include <cstdlib>

namespace leafcast {
namespace {

std::string TwoDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

}  // namespace

std::string SpeedText(int64_t count, double seconds) {
  const double per_second = static_cast<double>(count) / seconds;
  struct Unit {
    double size;
    const char* name;
  };
  static constexpr Unit kUnits[] = {
      {1024.0 * 1024 * 1024, "GB/S"}, {1024.0 * 1024, "MB/S"}, {1024.0, "KB/S"}};
  for (const Unit& unit : kUnits) {
    std::string s = TwoDecimals(per_second / unit.size);
    if (s.rfind("0.", 0) != 0) return s + unit.name;
  }
  return TwoDecimals(per_second) + "Byte/S";
}

double ProgressPercent(int64_t count, int64_t max_count) {
  const double percent = static_cast<double>(count * 100) / static_cast<double>(max_count);
  return std::strtod(TwoDecimals(percent).c_str(), nullptr);
}

void SpeedCalc::Begin(int64_t max_count, int64_t now_ms) {
  std::lock_guard lock(mutex_);
  begin_ms_ = now_ms;
  max_count_ = max_count;
}

void SpeedCalc::Work(int64_t count, int64_t now_ms) {
  int64_t begin_ms;
  int64_t max_count;
  {
    std::lock_guard lock(mutex_);
    begin_ms = begin_ms_;
    max_count = max_count_;
  }
  const int64_t elapsed_ms = now_ms - begin_ms;
  Text speed;
  if (elapsed_ms > 0) {
    const std::string ascii = SpeedText(count, elapsed_ms / 1000.0);
    speed.assign(ascii.begin(), ascii.end());
  }
  const double progress = max_count > 0 ? ProgressPercent(count, max_count) : -1;
  std::lock_guard lock(mutex_);
  speed_ = std::move(speed);
  progress_ = progress;
}

double SpeedCalc::Progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

Text SpeedCalc::Speed() const {
  std::lock_guard lock(mutex_);
  return speed_;
}

void SpeedCalc::SetProgress(double progress) {
  std::lock_guard lock(mutex_);
  progress_ = progress;
}

void SpeedCalc::SetSpeed(Text speed) {
  std::lock_guard lock(mutex_);
  speed_ = std::move(speed);
}

}  // namespace leafcast
