/*
 * Runs one search-page script without a window. The window and page print to standard output, and
 * the event loop is served until this script reports its end. The task rows it added are then
 * listed. With --start all, every row is selected and started, and the loop is served again until
 * the script manager counts no scripts. The task view is drawn live on a terminal, or as change
 * lines otherwise. The exit code comes from the rows in the over state.
 */
#include "cli/run_command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>

#include <iostream>
#include <memory>
#include <string_view>

#include "cli/console_dialogs.h"
#include "cli/global_options.h"
#include "cli/interrupt_signal.h"
#include "cli/task_view.h"
#include "cli/terminal_page.h"
#include "shell/application.h"
#include "shell/service_host.h"

namespace leafcast::cli {
namespace {

void PrintUsage(std::ostream& out) {
  out << "Usage: leafcast run NAME [PARAMS] [--start all]\n"
      << "  runs app/do_NAME.dst with PARAMS (name||value||...) and lists the rows it adds;\n"
      << "  --start all starts every row and shows the task list until all have ended\n";
}

// Stands in for the main window. Shell opens and messages become printed lines, and a close
// request is recorded so that --start all is skipped.
class TerminalWindow : public AppWindow {
 public:
  explicit TerminalWindow(std::function<void(const std::string&)> print)
      : print_(std::move(print)) {}
  void CloseWindow() override {
    close_requested = true;
    // app is set only after the Application is built, so a close before then only sets the flag.
    if (app) app->FormClose();
  }
  void OpenWithShell(const Text& target) override { print_("[open] " + TextToUtf8(target)); }
  void ShowMessage(const Text& text) override { print_(TextToUtf8(text)); }

  Application* app = nullptr;
  bool close_requested = false;

 private:
  std::function<void(const std::string&)> print_;
};

struct TerminalSize {
  int columns = 80;
  int lines = 24;
};

// Asks the terminal for its size. When the ioctl fails or reports zero columns, the 80 by 24
// defaults are kept.
TerminalSize SizeOf(int fd) {
  TerminalSize size;
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    size.columns = ws.ws_col;
    size.lines = ws.ws_row;
  }
  return size;
}

}  // namespace

int RunRunCommand(int argc, char** argv) {
  Text name;
  Text params;
  bool start_all = false;
  int positional = 0;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--start") {
      if (i + 1 >= argc || std::string_view(argv[i + 1]) != "all") {
        std::cerr << "run: --start takes \"all\"\n";
        PrintUsage(std::cerr);
        return 2;
      }
      start_all = true;
      ++i;
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    } else if (arg.starts_with("--")) {
      std::cerr << "run: unknown option " << arg << "\n";
      PrintUsage(std::cerr);
      return 2;
    } else if (positional == 0) {
      name = Utf8ToText(arg);
      ++positional;
    } else if (positional == 1) {
      params = Utf8ToText(arg);
      ++positional;
    } else {
      std::cerr << "run: too many arguments\n";
      PrintUsage(std::cerr);
      return 2;
    }
  }
  if (name.empty()) {
    PrintUsage(std::cerr);
    return 2;
  }

  // QCoreApplication needs argc and argv to stay valid for its whole life, so they live in this
  // frame.
  int qt_argc = 1;
  char qt_name[] = "leafcast";
  char* qt_argv[] = {qt_name, nullptr};
  QCoreApplication qt(qt_argc, qt_argv);
  InstallInterruptHandler();

  const bool tty = ::isatty(STDOUT_FILENO) == 1;
  std::unique_ptr<LiveTaskView> live;
  // Once a live view exists, lines print above the redrawn task table instead of over it.
  auto print = [&live](const std::string& line) {
    if (live) {
      live->PrintAbove(line);
    } else {
      std::cout << line << '\n' << std::flush;
    }
  };
  TerminalWindow window(print);
  ConsoleDialogs dialogs;
  int exit_code = 1;
  service::BuiltinService builtin;
  {
    ApplicationOptions options;
    options.service_host = ServiceHostFor(ServiceHostOption(), builtin);
    options.window = &window;
    options.dialogs = &dialogs;
    Application app(std::move(options));
    window.app = &app;
    app.Start();
    for (const Text& error : app.StartupErrors()) std::cerr << TextToUtf8(error) << '\n';

    auto page = std::make_shared<TerminalPage>(print);
    TMyScript* script = app.Flow().RunDoScript(page, name, name, WithTerminalCallbacks(params));
    bool script_over = false;
    ScriptRunResult result = ScriptRunResult::kNotRun;
    app.OnScriptOver = [&](TSScripter& sender, bool) {
      // Ends of other script threads come through the same callback and are ignored.
      if (&sender != script) return;
      script_over = true;
      result = sender.RunResult();
    };
    // Every log line: the page script's as it is, the others with the
    // thread's name.
    app.OnLog = [&](TDoScript& sender, const Text& msg) {
      if (&sender == script && !script_over) {
        print(TextToUtf8(msg));
      } else {
        print("[" + TextToUtf8(sender.ThreadName()) + "] " + TextToUtf8(msg));
      }
    };
    // The only exit condition is this script's end. A Ctrl-C closes the application, but the loop
    // still waits for that end.
    ServeUntil(
        app, "every task", [&] { return script_over; }, nullptr);

    TaskList& tasks = app.Tasks();
    std::cout << tasks.RowCount() << (tasks.RowCount() == 1 ? " row" : " rows") << '\n';
    for (int row = 0; row < tasks.RowCount(); ++row) {
      std::cout << "  [" << row << "] " << TextToUtf8(tasks.Cell(kColTitle, row)) << "  "
                << TextToUtf8(tasks.Cell(kColUrl, row)) << "  ("
                << TextToUtf8(tasks.Cell(kColSite, row)) << ")\n";
    }
    std::cout << std::flush;

    // No task is started without --start all, after a Ctrl-C, or when the window was asked to
    // close. The exit code then follows only the script's result.
    if (!start_all || Interrupted() || window.close_requested) {
      exit_code = result == ScriptRunResult::kDone ? 0 : 1;
    } else {
      std::unique_ptr<ChangeLineView> lines;
      // Only a terminal gets the live table. Piped output gets one line per change, and the rows
      // already present are replayed as inserted so each one is printed.
      if (tty) {
        TerminalSize size = SizeOf(STDOUT_FILENO);
        live = std::make_unique<LiveTaskView>(tasks, std::cout, size.columns, size.lines);
        tasks.AddObserver(live.get());
      } else {
        lines = std::make_unique<ChangeLineView>(tasks, std::cout);
        tasks.AddObserver(lines.get());
        lines->RowsInserted(0, tasks.RowCount());
      }
      app.Flow().SelectAll();
      app.Flow().StartSelected();
      ServeUntil(
          app, "every task", [&] { return app.ScriptManage().ScriptCount() == 0; },
          [&] {
            if (live) live->Draw();
          });
      int over = 0;
      for (int row = 0; row < tasks.RowCount(); ++row) {
        if (tasks.Cell(kColState, row) == task_state::kOver) ++over;
      }
      // A last Draw(true) leaves the final table on screen. The view is then unhooked and freed,
      // so print falls back to plain output.
      if (live) {
        live->Draw(true);
        tasks.RemoveObserver(live.get());
        live.reset();
      }
      if (lines) tasks.RemoveObserver(lines.get());
      std::cout << over << " of " << tasks.RowCount() << " tasks over\n" << std::flush;
      // For example, 3 over of 4 rows gives exit code 1, while zero rows gives 0.
      exit_code = over == tasks.RowCount() ? 0 : 1;
    }
    // The lambdas capture locals of this block, so they are cleared before the Application is
    // destroyed.
    app.OnLog = nullptr;
    app.OnScriptOver = nullptr;
  }
  return exit_code;
}

}  // namespace leafcast::cli
