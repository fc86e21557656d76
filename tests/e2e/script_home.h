#pragma once

// A fresh program folder per test, scripts run in it through
// `leafcast --home HOME script`, and shell commands run inside it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/leafcast_process.h"
#include "support/temp_folder.h"

namespace leafcast::e2e {

class ScriptHomeTest : public ::testing::Test {
 protected:
  RunResult Leafcast(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--home", home_.string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunLeafcast(all);
  }

  // Runs `script` (JavaScript text) as the file HOME/NAME.
  RunResult RunScript(const std::string& script, const std::string& name = "t.dst") {
    return Leafcast({"script", Write(name, script).string()});
  }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    std::filesystem::path file = home_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  std::string Read(const std::string& name) { return temp_.Read(name); }

  // Runs a shell command inside HOME, its output dropped; its exit code.
  int Sh(const std::string& command) {
    const std::string line = "cd '" + home_.string() + "' && (" + command + ") >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const testing::TempFolder temp_{testing::TempFolder::ProgramFolder::kUnchanged};
  const std::filesystem::path home_ = temp_.path();
};

}  // namespace leafcast::e2e
