/*
 * Drives the application's send dialog from the terminal. One path or address is parsed, and a
 * relative path is made absolute. The service host is chosen, using the built-in service when none
 * is configured, and the dialog is started with autosend. TerminalSendView prints each step, draws
 * the pieces as a bar and sets the exit code. The event loop runs until that view reports done,
 * and the built-in service is stopped only after the Application block ends.
 */
#include "cli/send_command.h"

#include <unistd.h>

#include <QCoreApplication>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/global_options.h"
#include "cli/interrupt_signal.h"
#include "service/builtin_service.h"
#include "shell/application.h"
#include "shell/send_pieces.h"
#include "shell/service_host.h"
#include "text/app_path.h"

namespace leafcast::cli {
namespace {

constexpr int kBarWidth = 30;

void PrintUsage(std::ostream& out) {
  out << "Usage: leafcast send PATH_OR_ADDRESS\n"
      << "  sends a local file (at most 20 MiB, in pieces of 1 MiB) or the address of a\n"
      << "  file to the phone through the send service, and prints the result page's\n"
      << "  address; without --service-host or SERVICEHOST the built-in service is used\n";
}

// 2500000 -> "2,500,000"
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it. For 1234 (size
    // 4), that is before index 1, giving "1,234".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Utf8(const Text& text) { return TextToUtf8(text); }

// The terminal as the send dialog: each step on a line of its own, the
// pieces as a progress bar (redrawn in place on a terminal).
class TerminalSendView : public SendDialogView {
 public:
  TerminalSendView(SendDialog& dialog, bool tty) : dialog_(dialog), tty_(tty) {}

  // A result page is the only outcome that gives 0; any open bar is closed first.
  void ShowResultPage(const Text& url) override {
    EndBar();
    std::cout << "result page: " << Utf8(url) << '\n' << std::flush;
    Finish(0);
  }
  void ShowMessage(const Text& text) override { Stop(Utf8(text)); }
  void ShowError(const Text& text) override { Stop(Utf8(text)); }

  void RequestStarted(SendRequestKind kind, const SendProgress& progress) override {
    switch (kind) {
      case SendRequestKind::kAskAddress:
        Line("asking the send service for a send address");
        break;
      case SendRequestKind::kSendAddress:
        Line("sending the address " + Utf8(progress.text));
        break;
      case SendRequestKind::kAnnounce:
        Line("announcing the file: " + Grouped(progress.file_bytes) + " bytes in " +
             std::to_string(progress.pieces) + (progress.pieces == 1 ? " piece" : " pieces") +
             ", MD5 " + Utf8(progress.text));
        break;
      case SendRequestKind::kUploadPiece:
        Bar(progress);
        break;
      case SendRequestKind::kFinish:
        if (progress.pieces > 0) Bar(progress);
        EndBar();
        Line("finishing the file as " + Utf8(progress.text));
        break;
    }
  }

  void RequestOver(SendRequestKind kind, const SendResults& results) override {
    // Only the last request to end decides. Nothing happens while the dialog still reports running
    // requests, or after an outcome is set.
    if (done_ || dialog_.Running() > 0) return;
    // The checks run from most to least specific. Each one ends the send with 1 and its reason,
    // and the last covers a reply that neither failed nor gave a page.
    if (results.stopped) return Stop("the send was stopped");
    if (results.exists) return Stop("the service already has this file, but showed no result page");
    if (results.succ && !*results.succ) return Stop("the send service refused the step");
    if (kind == SendRequestKind::kAskAddress && !results.suburl)
      return Stop("the send service gave no send address");
    if (!results.suburl && !results.succ) return Stop("the send script gave no result");
    Stop("the send service showed no result page");
  }

  bool Done() const { return done_; }
  int ExitCode() const { return exit_code_; }

 private:
  void Line(const std::string& text) {
    EndBar();
    std::cout << text << '\n' << std::flush;
  }

  // `progress.piece` pieces have gone up (all of them when finishing).
  void Bar(const SendProgress& progress) {
    size_t sent = std::min(progress.piece, progress.pieces);
    int64_t bytes =
        std::min<int64_t>(static_cast<int64_t>(sent) * kDefaultPieceKB * 1024, progress.file_bytes);
    // For example, 3 of 5 pieces fills 3*30/5 = 18 of the 30 marks. With zero pieces, the bar is
    // full.
    size_t filled = progress.pieces == 0 ? kBarWidth : sent * kBarWidth / progress.pieces;
    std::ostringstream line;
    line << '[' << std::string(filled, '#') << std::string(kBarWidth - filled, '-') << "] " << sent
         << '/' << progress.pieces << " pieces, " << Grouped(bytes) << " of "
         << Grouped(progress.file_bytes) << " bytes";
    // On a terminal, a carriage return redraws the line in place and leaves it open, so the next
    // Line or EndBar adds the newline first.
    if (tty_) {
      std::cout << '\r' << line.str() << std::flush;
      bar_open_ = true;
    } else {
      std::cout << line.str() << '\n' << std::flush;
    }
  }

  void EndBar() {
    if (!bar_open_) return;
    std::cout << '\n';
    bar_open_ = false;
  }

  void Stop(const std::string& reason) {
    EndBar();
    std::cerr << "send: " << reason << '\n' << std::flush;
    Finish(1);
  }

  void Finish(int code) {
    // Only the first outcome counts; later calls leave the exit code as it is.
    if (done_) return;
    done_ = true;
    exit_code_ = code;
  }

  SendDialog& dialog_;
  bool tty_;
  bool bar_open_ = false;
  bool done_ = false;
  int exit_code_ = 1;
};

class TerminalWindow : public AppWindow {
 public:
  void ShowMessage(const Text& text) override { std::cout << Utf8(text) << '\n' << std::flush; }
};

}  // namespace

int RunSendCommand(int argc, char** argv) {
  std::optional<Text> target;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    }
    // A second plain argument or any -- option is a usage error with code 2.
    if (arg.starts_with("--") || target) {
      std::cerr << (target ? "send: too many arguments\n" : "send: unknown option\n");
      PrintUsage(std::cerr);
      return 2;
    }
    target = Utf8ToText(arg);
  }
  if (!target || target->empty()) {
    PrintUsage(std::cerr);
    return 2;
  }
  // A path typed in a terminal is taken from the current folder.
  if (target->find(u':') == Text::npos && !target->starts_with(u"/"))
    target = PathToText(std::filesystem::absolute(TextToPath(*target)));

  int qt_argc = 1;
  char qt_name[] = "leafcast";
  char* qt_argv[] = {qt_name, nullptr};
  QCoreApplication qt(qt_argc, qt_argv);
  InstallInterruptHandler();

  service::BuiltinService builtin;
  // This is read apart from ServiceHostFor, so the notice below is printed only when no host was
  // configured.
  const bool built_in = ConfiguredServiceHost(ServiceHostOption()).empty();
  Text host = ServiceHostFor(ServiceHostOption(), builtin);
  // An empty host ends the command with 1 before the application is built.
  if (host.empty()) return 1;
  if (built_in) std::cout << "using the built-in send service on " << Utf8(host) << '\n';

  TerminalWindow window;
  int exit_code = 1;
  {
    ApplicationOptions options;
    options.service_host = host;
    options.window = &window;
    Application app(std::move(options));
    app.Start();
    for (const Text& error : app.StartupErrors()) std::cerr << Utf8(error) << '\n';
    app.OnLog = [](TDoScript& sender, const Text& msg) {
      std::cout << '[' << Utf8(sender.ThreadName()) << "] " << Utf8(msg) << '\n' << std::flush;
    };

    std::shared_ptr<SendDialog> dialog = app.Send().CreateDialog();
    // The view refers to the dialog and the dialog to the view, so both stay in this block and the
    // dialog is closed before they go.
    TerminalSendView view(*dialog, ::isatty(STDOUT_FILENO) == 1);
    dialog->SetView(&view);
    dialog->FilePath = *target;
    dialog->autosend = true;
    dialog->Init();

    // The only exit condition is the view's done flag, which is set by a result page or a stop
    // reason.
    ServeUntil(app, "the send", [&] { return view.Done(); });
    exit_code = view.ExitCode();
    dialog->Close();
    app.OnLog = nullptr;
  }
  builtin.Stop();
  return exit_code;
}

}  // namespace leafcast::cli
