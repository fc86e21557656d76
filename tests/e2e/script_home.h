#pragma once

// A fresh program folder per test, scripts run in it through
// `leafcast --home HOME script`, and shell commands run inside it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/leafcast_process.h"

namespace leafcast::e2e {

class ScriptHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() /
            ("leafcast_e2e_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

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

  std::string Read(const std::string& name) {
    std::ifstream in(home_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs a shell command inside HOME, its output dropped; its exit code.
  int Sh(const std::string& command) {
    const std::string line = "cd '" + home_.string() + "' && (" + command + ") >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path home_;
};

}  // namespace leafcast::e2e
