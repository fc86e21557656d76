#pragma once

#include <filesystem>

namespace leafcast {

// Processor load from /proc/stat. Instances are the processors in order
// followed by the whole machine, so the last index is the total, as scripts
// expect. The sampler is process-wide and serialised between threads; the
// first sample of a run compares against boot (the average load since then).
// Failures throw FunctionError with the messages scripts know.
void SampleCpu();
int CpuCount();
// Busy fraction 0..1 between the last two samples; 0 when no time passed.
double CpuUsage(int index);

// getcpuuseage: a fresh sample, then the total's usage in percent.
double GetCpuUsagePercent();

// For tests: reads the given file instead of /proc/stat and forgets earlier
// samples. An empty path restores /proc/stat.
void SetCpuStatFileForTesting(const std::filesystem::path& file);

}  // namespace leafcast
