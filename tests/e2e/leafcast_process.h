#pragma once

// Runs the built leafcast executable as a user would and collects what it prints.

#include <string>
#include <vector>

namespace leafcast::e2e {

struct RunResult {
  int exit_code = -1;
  std::string out;
};

enum class ErrorOutput { kDropped, kMerged };

// Runs `leafcast ARGS...` with standard input from /dev/null; standard error
// is dropped or merged into `out`.
RunResult RunLeafcast(const std::vector<std::string>& args,
                      ErrorOutput errors = ErrorOutput::kDropped);

}  // namespace leafcast::e2e
