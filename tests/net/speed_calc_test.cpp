#include "net/speed_calc.h"

#include <gtest/gtest.h>

#include <thread>

namespace leafcast {
namespace {

TEST(SpeedCalc, SpeedTextPicksTheLargestUnitOfAtLeastOne) {
  struct Case {
    int64_t bytes;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {1536, 1, "1.50KB/S"},
      {512, 2, "256.00Byte/S"},
      {int64_t{3} << 30, 2, "1.50GB/S"},
      {1018, 1, "1018.00Byte/S"},
      {1023, 1, "1.00KB/S"},  // the rounded value decides
      {1024, 1, "1.00KB/S"},
      {0, 5, "0.00Byte/S"},
      {int64_t{1310720}, 1, "1.25MB/S"},
      {(int64_t{1} << 30) - 1, 1, "1.00GB/S"},
      {int64_t{5} << 40, 1, "5120.00GB/S"},
      {1, 0.001, "1000.00Byte/S"},
      // "0.00" rounds the decimal value half away from zero.
      {1152, 1, "1.13KB/S"},
      {5, 4, "1.25Byte/S"},
      {9, 8, "1.13Byte/S"},
      {1023995, 1, "1000.00KB/S"},
      {int64_t{1048570}, 1, "1.00MB/S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SpeedText(c.bytes, c.seconds), c.text);
  }
}

TEST(SpeedCalc, ProgressHasTwoDecimals) {
  EXPECT_DOUBLE_EQ(ProgressPercent(50, 200), 25);
  EXPECT_DOUBLE_EQ(ProgressPercent(1, 3), 33.33);
  EXPECT_DOUBLE_EQ(ProgressPercent(2, 3), 66.67);
  EXPECT_DOUBLE_EQ(ProgressPercent(int64_t{1} << 40, int64_t{1} << 41), 50);
  // Halves round up, also where the binary value lies just below the half.
  EXPECT_DOUBLE_EQ(ProgressPercent(1, 800), 0.13);
  EXPECT_DOUBLE_EQ(ProgressPercent(3, 800), 0.38);
  EXPECT_DOUBLE_EQ(ProgressPercent(201, 20000), 1.01);  // 1.005
  EXPECT_DOUBLE_EQ(ProgressPercent(1, 1000000), 0);
  EXPECT_DOUBLE_EQ(ProgressPercent(999999, 1000000), 100);  // 99.9999
}

TEST(SpeedCalc, FollowsOneTransferAtATime) {
  SpeedCalc calc;
  EXPECT_EQ(calc.Progress(), 0);
  EXPECT_EQ(calc.Speed(), u"");

  calc.Begin(200, 1000);
  calc.Work(50, 1000);  // same millisecond as the begin
  EXPECT_EQ(calc.Speed(), u"");
  EXPECT_DOUBLE_EQ(calc.Progress(), 25);
  calc.Work(200, 2000);
  EXPECT_EQ(calc.Speed(), u"200.00Byte/S");
  EXPECT_DOUBLE_EQ(calc.Progress(), 100);

  // A new transfer without an announced size: values stay until its first work.
  calc.Begin(-1, 5000);
  EXPECT_DOUBLE_EQ(calc.Progress(), 100);
  calc.Work(3 * 1024, 5500);
  EXPECT_EQ(calc.Speed(), u"6.00KB/S");
  EXPECT_EQ(calc.Progress(), -1);

  // Longer than a day still counts every second.
  calc.Begin(0, 0);
  calc.Work(int64_t{2} * 86400 * 1024, 2 * 86400 * 1000);
  EXPECT_EQ(calc.Speed(), u"1.00KB/S");
}

TEST(SpeedCalc, ReadersOnOtherThreadsSeeWholeValues) {
  SpeedCalc calc;
  calc.Begin(1000, 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 1; i <= 20000; ++i) calc.Work(i % 2 ? 1023 : int64_t{3} << 30, i);
    done = true;
  });
  while (!done) {
    Text s = calc.Speed();
    EXPECT_TRUE(s.empty() || s.ends_with(u"/S")) << TextToUtf8(s);
  }
  writer.join();
}

}  // namespace
}  // namespace leafcast
