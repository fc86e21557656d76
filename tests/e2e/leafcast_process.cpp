/*
 * Runs the leafcast executable through a shell command built with popen and collects its output
 * and exit code.
 */
#include "e2e/leafcast_process.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace leafcast::e2e {
namespace {

// Single-quotes for the shell, turning each embedded quote into '\'' (close, escaped quote,
// reopen): it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

RunResult RunLeafcast(const std::vector<std::string>& args, ErrorOutput errors) {
  std::string command = Quoted(LEAFCAST_BINARY);
  for (const auto& a : args) command += " " + Quoted(a);
  command += " </dev/null";
  command += errors == ErrorOutput::kMerged ? " 2>&1" : " 2>/dev/null";
  RunResult run;
  FILE* pipe = popen(command.c_str(), "r");
  // If the process can't start, the result keeps its defaults: exit code -1 and empty output.
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  int status = pclose(pipe);
  // Death by a signal is reported as -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace leafcast::e2e
