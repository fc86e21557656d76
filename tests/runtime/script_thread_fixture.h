#pragma once

// Runs script threads in tests: the test's own thread is the main thread
// (a QueuedMainThread), log lines are collected there, and every thread must
// be freed before the test ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/script_thread/do_script.h"
#include "runtime/script_thread/queued_main_thread.h"
#include "runtime/script_thread/script_dialogs.h"
#include "support/temp_folder.h"

namespace leafcast::testing {

struct ThreadRun {
  std::vector<std::string> log;
  bool over = false;
  bool by_stop = false;
  ScriptRunResult result = ScriptRunResult::kNotRun;
  std::map<Text, Variant> end_variables;
};

class ScriptThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMainThread(&main_); }

  void TearDown() override {
    EXPECT_TRUE(
        main_.RunUntil([] { return TDoScript::LiveCount() == 0; }, std::chrono::seconds(20)))
        << "a script thread was not freed";
    SetMainThread(nullptr);
    SetScriptDialogs(nullptr);
  }

  // Wires `thread` to `run`: log lines and the end notification.
  void Watch(TDoScript* thread, ThreadRun& run) {
    thread->OnLog = [&run](TDoScript&, const Text& msg) { run.log.push_back(TextToUtf8(msg)); };
    thread->OnTerminateNotify = [&run](TDoScript& sender) {
      run.over = true;
      run.by_stop = sender.Terminated();
      run.result = sender.RunResult();
      run.end_variables = sender.EndVariables();
    };
  }

  // Serves the main thread until `run` is over and every thread is freed.
  void Finish(ThreadRun& run, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    ASSERT_TRUE(main_.RunUntil([&] { return run.over; }, timeout)) << "the script did not end";
    ASSERT_TRUE(main_.RunUntil([] { return TDoScript::LiveCount() == 0; }, timeout));
  }

  // Runs a script text (or file name) to its end.
  ThreadRun RunScript(const Text& source, const Text& name = u"t",
                      const std::function<void(TDoScript&)>& prepare = nullptr) {
    ThreadRun run;
    auto* thread = new TDoScripter(source, name, u"", u"", nullptr);
    Watch(thread, run);
    if (prepare) prepare(*thread);
    thread->Start();
    Finish(run);
    return run;
  }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    auto file = dir_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  Text DirText() const { return Utf8ToText(dir_.string()); }

  QueuedMainThread main_;
  const TempFolder temp_{TempFolder::ProgramFolder::kUnchanged};
  const std::filesystem::path dir_ = temp_.path();
};

}  // namespace leafcast::testing
