/*
 * Turns transfer counts and elapsed times into the progress percent and speed text that a transfer
 * shows. Begin and Work on the transfer's thread store their results under one mutex, and readers
 * on other threads take the same mutex for each value. TwoDecimals does the decimal rounding that
 * both outputs share.
 */
#include "net/speed_calc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace leafcast {
namespace {

// The "0.00" pattern: the value taken with 15 significant decimal digits,
// then rounded half away from zero at two decimals, so 0.00125 (held in
// binary a little below) gives "0.13" and 1.125 gives "1.13".
std::string TwoDecimals(double value) {
  char buffer[64];
  if (!std::isfinite(value)) {
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
  }
  // 15 significant digits hide the binary error: 0.125 prints as 1.25000000000000e-01.
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  // buffer: d.dddddddddddddde[+-]x
  std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 14);
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  // Digits at or above the hundredths; the next one decides the rounding.
  const int keep = exponent + 3;
  std::string hundredths;
  bool round_up = false;
  if (keep <= 0) {
    // keep is 0 for values from 0.001 up to 0.01, whose first digit is the thousandths; 0.005
    // becomes "0.01". Smaller values round to "0.00".
    round_up = keep == 0 && digits[0] >= '5';
  } else if (keep >= static_cast<int>(digits.size())) {
    // Values of 1e12 and above have more integer digits than were printed, so the rest are filled
    // with zeros.
    hundredths = digits + std::string(static_cast<size_t>(keep) - digits.size(), '0');
  } else {
    hundredths = digits.substr(0, static_cast<size_t>(keep));
    round_up = digits[static_cast<size_t>(keep)] >= '5';
  }
  if (round_up) {
    size_t i = hundredths.size();
    while (i > 0 && hundredths[i - 1] == '9') hundredths[--i] = '0';
    if (i == 0) {
      hundredths.insert(hundredths.begin(), '1');
    } else {
      ++hundredths[i - 1];
    }
  }
  // Short results are padded so that the point has at least one digit in front of it: "13" becomes
  // "013", then "0.13".
  if (hundredths.size() < 3) hundredths.insert(0, 3 - hundredths.size(), '0');
  hundredths.insert(hundredths.size() - 2, ".");
  const bool zero = hundredths.find_first_not_of("0.") == std::string::npos;
  // A negative value that rounds to zero prints without a sign: -0.001 gives "0.00".
  return (value < 0 && !zero ? "-" : "") + hundredths;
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
    // Rounding comes before the test, so 0.995 MB/s gives "1.00MB/S" and not "995.00KB/S".
    // Example: 1572864 bytes in 1 s is "0.00" in GB and "1.50MB/S".
    if (s.rfind("0.", 0) != 0) return s + unit.name;
  }
  return TwoDecimals(per_second) + "Byte/S";
}

double ProgressPercent(int64_t count, int64_t max_count) {
  const double percent = static_cast<double>(count * 100) / static_cast<double>(max_count);
  // Parsing the rounded text back makes the result the double nearest the two-decimal text: 1 of 3
  // gives 33.33.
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
  // Begin and max are copied under the lock and the text is built outside it. When no time has
  // passed, the speed is cleared rather than divided by zero.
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
