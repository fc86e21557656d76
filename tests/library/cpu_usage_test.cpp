/*
 * Checks CPU usage sampling against a stat file laid out like /proc/stat. The fixture writes the
 * file into a temporary folder, points the reader at it through SetCpuStatFileForTesting and
 * points it back to the real file on destruction. Each GetCpuUsagePercent call compares the
 * current counters with the previous sample, and CpuUsage reports per-CPU busy fractions for the
 * same interval.
 */
#include "library/cpu_usage.h"

#include <gtest/gtest.h>

#include "library/function_error.h"
#include "support/temp_folder.h"

namespace leafcast {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

class CpuUsageTest : public ::testing::Test {
 protected:
  ~CpuUsageTest() override { SetCpuStatFileForTesting({}); }
  void Stat(std::string_view content) {
    WriteBytes(dir_ / "stat", content);
    SetCpuStatFileForTesting(dir_ / "stat");
  }
  // Rewrites the file without re-pointing, so the next sample is compared against the earlier one.
  void Update(std::string_view content) { WriteBytes(dir_ / "stat", content); }
  TempFolder dir_;
};

TEST_F(CpuUsageTest, MeasuresTheIntervalBetweenSamples) {
  //               user nice system idle iowait irq softirq steal guest
  Stat(
      "cpu  100 0 100 800 0 0 0 0 0\n"
      "cpu0 50 0 50 400 0 0 0 0 0\n"
      "cpu1 50 0 50 400 0 0 0 0 0\n"
      "intr 1 2 3\n");
  // The first call compares with boot: 20 % busy.
  EXPECT_DOUBLE_EQ(GetCpuUsagePercent(), 20.0);
  // Three cpu lines were written and three are counted.
  EXPECT_EQ(CpuCount(), 3);
  Update(
      "cpu  160 0 100 840 0 0 0 0 0\n"
      "cpu0 110 0 50 400 0 0 0 0 0\n"
      "cpu1 50 0 50 440 0 0 0 0 0\n");
  // Total time grows by 100 and busy time by 60, giving 60 %; cpu0 spent all of its 60 new ticks
  // busy, and cpu1 spent all of its 40 idle.
  EXPECT_DOUBLE_EQ(GetCpuUsagePercent(), 60.0);
  EXPECT_DOUBLE_EQ(CpuUsage(0), 1.0);
  EXPECT_DOUBLE_EQ(CpuUsage(1), 0.0);
  // No time between two samples gives 0.
  EXPECT_DOUBLE_EQ(GetCpuUsagePercent(), 0.0);
  // iowait counts as idle time.
  Update(
      "cpu  160 0 100 840 100 0 0 0 0\ncpu0 110 0 50 400 50 0 0 0 0\n"
      "cpu1 50 0 50 440 50 0 0 0 0\n");
  EXPECT_DOUBLE_EQ(GetCpuUsagePercent(), 0.0);
}

TEST_F(CpuUsageTest, ErrorsCarryTheirMessages) {
  Stat("cpu  1 0 1 8 0 0 0 0 0\n");
  try {
    // Index 5 is past the entries present.
    CpuUsage(5);
    FAIL();
  } catch (const FunctionError& e) {
    EXPECT_STREQ(e.what(), "CPU index out of bounds");
  }
  EXPECT_THROW(CpuUsage(-1), FunctionError);
  // With no cpu line at all, no sample can be taken.
  Stat("intr 1 2\n");
  try {
    SampleCpu();
    FAIL();
  } catch (const FunctionError& e) {
    EXPECT_STREQ(e.what(), "Unable to locate the \"Processor\" performance object");
  }
  SetCpuStatFileForTesting(dir_ / "missing");
  EXPECT_THROW(GetCpuUsagePercent(), FunctionError);
}

TEST_F(CpuUsageTest, RealProcStatGivesAPercentage) {
  // An empty path returns the reader to the system's own file.
  SetCpuStatFileForTesting({});
  const double first = GetCpuUsagePercent();
  const double second = GetCpuUsagePercent();
  EXPECT_GE(first, 0.0);
  EXPECT_LE(first, 100.0);
  EXPECT_GE(second, 0.0);
  EXPECT_LE(second, 100.0);
  EXPECT_GE(CpuCount(), 2);
}

}  // namespace
}  // namespace leafcast
