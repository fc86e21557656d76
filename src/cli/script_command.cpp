/*
 * Runs one script file in a TSScripter thread under the application's script manager and turns its
 * result into the exit code. The NAME VALUE pairs become a flat list of strings for the thread's
 * InitVariable. Includes are looked up in the script's folder first, then in the program folder.
 * Every log line is printed, and the Qt event loop runs until the script-over callback quits it.
 */
#include "cli/script_command.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "cli/console_dialogs.h"
#include "cli/global_options.h"
#include "runtime/script_thread/do_script.h"
#include "shell/application.h"
#include "shell/service_host.h"
#include "text/app_path.h"

namespace leafcast::cli {
namespace {

void PrintLine(const Text& text) { std::cout << TextToUtf8(text) << '\n' << std::flush; }

}  // namespace

int RunScriptCommand(int argc, char** argv) {
  if (argc < 1) {
    std::cout << "Usage: leafcast script FILE [NAME VALUE]...\n";
    return 1;
  }
  // After FILE, the count must be even. For example, argc 3 (FILE A 1) passes and argc 2 fails.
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
  // The path is made absolute after the check, so the thread and the error place name the full
  // path.
  file = std::filesystem::absolute(file, ec);

  int qt_argc = 1;
  char qt_name[] = "leafcast";
  char* qt_argv[] = {qt_name, nullptr};
  QCoreApplication qt(qt_argc, qt_argv);
  ConsoleDialogs dialogs;
  int exit_code = 0;
  service::BuiltinService builtin;
  {
    ApplicationOptions options;
    options.service_host = ServiceHostFor(ServiceHostOption(), builtin);
    options.dialogs = &dialogs;
    Application app(std::move(options));
    app.Start();
    for (const Text& error : app.StartupErrors()) std::cerr << TextToUtf8(error) << '\n';
    TScriptManage& manage = app.ScriptManage();
    app.OnLog = [](TDoScript&, const Text& msg) { PrintLine(msg); };
    Text folder = PathToText(file.parent_path());
    // The include folders are replaced, not appended to.
    manage.OnIncludePath = [folder](std::vector<Text>& folders) { folders = {folder, AppPath()}; };
    app.OnScriptOver = [&exit_code, &file](TSScripter& thread, bool) {
      auto result = thread.RunResult();
      bool failed =
          result == ScriptRunResult::kCompileError || result == ScriptRunResult::kRunError;
      // The log line keeps its form; the place of a run-time error goes to
      // standard error.
      if (result == ScriptRunResult::kRunError && thread.RunErrorLine() > 0) {
        Text unit = thread.RunErrorUnit();
        std::cerr << TextToUtf8(unit.empty() ? PathToText(file) : unit) << ':'
                  << thread.RunErrorLine() << ": run-time error\n"
                  << std::flush;
      }
      // A normal end or a stop gives 0; only compile and run-time errors give 1.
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
    // The application waits for the thread to be freed before it goes.
  }
  if (TDoScript::LiveCount() > 0) {
    // A thread still tearing its script down: the process's static objects
    // must not be destroyed under it.
    std::cout << std::flush;
    // _Exit runs no static destructors or atexit handlers, so standard output is flushed by hand
    // just before it.
    std::_Exit(exit_code);
  }
  return exit_code;
}

}  // namespace leafcast::cli
