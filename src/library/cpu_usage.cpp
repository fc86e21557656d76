/*
 * Computes processor load from two snapshots of the kernel's cumulative counters. A single
 * process-wide `CpuSampler` keeps the current and previous snapshot, and each public function
 * takes its mutex first. Usage is derived from the difference between those two snapshots. `Count`
 * and `Usage` take a first sample themselves when none exists yet.
 */
#include "library/cpu_usage.h"

#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "library/function_error.h"

namespace leafcast {
namespace {

struct Counters {
  uint64_t idle = 0;
  uint64_t total = 0;
};

class CpuSampler {
 public:
  void Sample() {
    std::vector<Counters> now = Read();
    // On the first sample the slot count is fixed and `current_` is zeroed, so the first usage
    // compares against zero counters, giving the load since boot.
    if (count_ < 0) {
      count_ = static_cast<int>(now.size());
      current_.assign(now.size(), Counters{});
    }
    previous_ = current_;
    // A processor that came or went since the first sample keeps its slot;
    // the total stays the last instance.
    for (size_t i = 0; i + 1 < current_.size() && i + 1 < now.size(); ++i) current_[i] = now[i];
    current_.back() = now.back();
  }

  int Count() {
    if (count_ < 0) Sample();
    return count_;
  }

  double Usage(int index) {
    if (count_ < 0) Sample();
    if (index < 0 || index >= count_) throw FunctionError("CPU index out of bounds");
    const Counters& now = current_[static_cast<size_t>(index)];
    const Counters& before = previous_[static_cast<size_t>(index)];
    // If the total did not advance, no time passed and usage is 0, which also avoids dividing by
    // zero.
    if (now.total <= before.total) return 0.0;
    const double idle = now.idle >= before.idle ? static_cast<double>(now.idle - before.idle) : 0;
    // With idle advancing 300 out of a total advance of 1000, busy is 1 - 0.3 = 0.7.
    const double busy = 1.0 - idle / static_cast<double>(now.total - before.total);
    return busy < 0 ? 0.0 : busy;
  }

  void Reset(const std::filesystem::path& file) {
    file_ = file.empty() ? std::filesystem::path("/proc/stat") : file;
    count_ = -1;
    current_.clear();
    previous_.clear();
  }

  std::mutex& lock() { return lock_; }

 private:
  // The "cpuN" lines in order, then the "cpu" line of the whole machine.
  std::vector<Counters> Read() const {
    std::ifstream in(file_);
    if (!in) throw FunctionError("Unable to read performance data");
    std::vector<Counters> cpus;
    std::optional<Counters> all;
    std::string line;
    while (std::getline(in, line)) {
      if (line.compare(0, 3, "cpu") != 0) continue;
      std::istringstream fields(line);
      std::string name;
      fields >> name;
      Counters c;
      uint64_t value = 0;
      // Only the first eight numbers are summed. Positions 3 and 4 (idle and iowait) count as idle
      // time.
      for (int i = 0; fields >> value; ++i) {
        // user nice system idle iowait irq softirq steal; guest time is
        // already inside user and nice.
        if (i >= 8) break;
        c.total += value;
        if (i == 3 || i == 4) c.idle += value;
      }
      if (name == "cpu") {
        all = c;
      } else {
        cpus.push_back(c);
      }
    }
    // A file with no "cpu" line, or whose total is zero, throws instead of returning usable
    // counters.
    if (!all) throw FunctionError("Unable to locate the \"Processor\" performance object");
    if (all->total == 0) {
      throw FunctionError("Unable to locate the \"% of CPU usage\" performance counter");
    }
    cpus.push_back(*all);
    return cpus;
  }

  std::filesystem::path file_ = "/proc/stat";
  int count_ = -1;
  std::vector<Counters> current_;
  std::vector<Counters> previous_;
  std::mutex lock_;
};

CpuSampler& Sampler() {
  static CpuSampler sampler;
  return sampler;
}

}  // namespace

void SampleCpu() {
  std::lock_guard guard(Sampler().lock());
  Sampler().Sample();
}

int CpuCount() {
  std::lock_guard guard(Sampler().lock());
  return Sampler().Count();
}

double CpuUsage(int index) {
  std::lock_guard guard(Sampler().lock());
  return Sampler().Usage(index);
}

double GetCpuUsagePercent() {
  CpuSampler& sampler = Sampler();
  std::lock_guard guard(sampler.lock());
  // Sampling and reading happen under one lock, so no other thread's sample can slip in between
  // and shrink the interval.
  sampler.Sample();
  return sampler.Usage(sampler.Count() - 1) * 100.0;
}

void SetCpuStatFileForTesting(const std::filesystem::path& file) {
  std::lock_guard guard(Sampler().lock());
  // Clearing `count_` and both snapshots makes the next call start over as a first sample.
  Sampler().Reset(file);
}

}  // namespace leafcast
