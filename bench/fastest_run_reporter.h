#pragma once

// The console report of Google Benchmark that also remembers the fastest
// processor time (in ms) of each benchmark over its repetitions, for the
// ratios a bench prints after its runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class FastestRunReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto [it, added] = cpu_ms_.emplace(run.benchmark_name(), run.GetAdjustedCPUTime());
      if (!added) it->second = std::min(it->second, run.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Benchmark name (as reported) -> fastest processor time in ms.
  const std::map<std::string, double>& FastestCpuMs() const { return cpu_ms_; }

 private:
  std::map<std::string, double> cpu_ms_;
};
