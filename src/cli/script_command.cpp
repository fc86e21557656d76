#include "cli/script_command.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "cli/console_dialogs.h"
#include "library/functions_module.h"
#include "runtime/script_thread/script_manage.h"
#include "shell/qt_main_thread.h"
#include "text/app_path.h"

namespace leafcast::cli {
namespace {

// Long enough for any script to tear down after its end was reported.
constexpr auto kFreeTimeout = std::chrono::seconds(30);

void PrintLine(const Text& text) { std::cout << TextToUtf8(text) << '\n' << std::flush; }

}  // namespace

int RunScriptCommand(int argc, char** argv) {
  if (argc < 1) {
    std::cout << "Usage: leafcast script FILE [NAME VALUE]...\n";
    return 1;
  }
  if ((argc - 1) % 2 != 0) {
    PrintLine(u"script: variables come in NAME VALUE pairs");
    return 1;
  }
  std::filesystem::path file = argv[0];
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    PrintLine(u"script: cannot read " + Utf8ToText(file.string()));
    return 1;
  }
  file = std::filesystem::absolute(file, ec);

  int qt_argc = 1;
  char qt_name[] = "leafcast";
  char* qt_argv[] = {qt_name, nullptr};
  QCoreApplication app(qt_argc, qt_argv);
  QtMainThread main_thread;
  SetMainThread(&main_thread);
  ConsoleDialogs dialogs;
  SetScriptDialogs(&dialogs);

  InitScriptEngine();
  RegisterFunctionsModule();
  TfsScript global_unit;
  global_unit.RunModules();
  SetGlobalUnit(&global_unit);

  int exit_code = 0;
  {
    TScriptManage manage;
    manage.GlobalScripter = &global_unit;
    manage.OnTraceLog = [](TDoScript&, const Text& msg) { PrintLine(msg); };
    Text folder = PathToText(file.parent_path());
    manage.OnIncludePath = [folder](std::vector<Text>& folders) { folders = {folder, AppPath()}; };
    manage.OnRunOver = [&exit_code](TSScripter& thread, bool) {
      auto result = thread.RunResult();
      bool failed =
          result == ScriptRunResult::kCompileError || result == ScriptRunResult::kRunError;
      exit_code = failed ? 1 : 0;
      QCoreApplication::quit();
    };
    auto* thread = new TSScripter(PathToText(file), PathToText(file.stem()), u"", u"", nullptr);
    VariantArray pairs;
    for (int i = 1; i + 1 < argc; i += 2) {
      Text name = Utf8ToText(argv[i]);
      Text value = Utf8ToText(argv[i + 1]);
      pairs.push_back(Variant(std::move(name)));
      pairs.push_back(Variant(std::move(value)));
    }
    if (!pairs.empty()) thread->InitVariable = std::move(pairs);
    manage.AddScript(thread);
    thread->Start();
    QCoreApplication::exec();
  }
  // The thread frees itself after its end was reported; the engine must not
  // be torn down under it.
  if (!TDoScript::WaitAllFreed(kFreeTimeout)) {
    // A thread still tearing its script down: the process's static objects
    // must not be destroyed under it.
    std::cout << std::flush;
    std::_Exit(exit_code);
  }
  SetGlobalUnit(nullptr);
  SetScriptDialogs(nullptr);
  main_thread.Close();
  SetMainThread(nullptr);
  return exit_code;
}

}  // namespace leafcast::cli
