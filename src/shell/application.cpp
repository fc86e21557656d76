/*
 * Implements the shared start-up and shutdown of the program's core. The constructor sets the
 * main-thread hooks, the script engine and the global unit, then creates the manager, flows and
 * script functions in dependency order. Start runs the file and constant steps in order and
 * collects each failure in startup_errors_ instead of stopping. WireScriptManage sends manager
 * events first to DownloadFlow and then to the optional OnLog and OnScriptOver hooks. The
 * destructor asks every script to stop and serves the Qt event loop until the scripts are gone,
 * and only then takes apart the objects they refer to.
 */
#include "shell/application.h"

#include <QCoreApplication>
#include <QObject>

#include <filesystem>
#include <thread>

#include "library/functions_module.h"
#include "runtime/script_thread/script_dialogs.h"
#include "shell/qt_main_thread.h"
#include "text/app_path.h"
#include "text/file_bytes.h"
#include "text/split.h"

namespace leafcast {
namespace {

std::filesystem::path AppFile(std::string_view name) { return TextToPath(AppPath()) / name; }

// include_path.txt: one folder a line; relative folders lie under the
// program folder, whatever the current folder is.
std::vector<Text> IncludeFolders() {
  std::vector<Text> folders;
  try {
    std::error_code ec;
    auto file = AppFile("include_path.txt");
    if (!std::filesystem::is_regular_file(file, ec)) return folders;
    Text text = DecodeTextFileBytes(ReadFileBytes(file));
    // Stripping a trailing CR lets files with CR LF line ends work the same as LF files.
    for (Text line : SplitToStrings(text, u"\n")) {
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      if (line.empty()) continue;
      // A line counts as absolute when it starts with "/" or contains ":"; any other line, such as
      // "lib", becomes AppPath() + "lib".
      if (line.front() != u'/' && line.find(u':') == Text::npos) line = AppPath() + line;
      folders.push_back(std::move(line));
    }
  } catch (const FileError&) {
    // An unreadable list adds no folder.
  }
  return folders;
}

}  // namespace

Text ConfiguredServiceHost(const Text& option) {
  if (!option.empty()) return option;
  // Uses a store of its own, separate from the Application's cfg_, so it can run before any
  // Application exists; a missing file gives an empty store and so an empty host.
  TCfg cfg;
  try {
    cfg.CfgLoad(DataPath() + u"cfg.ini");
  } catch (const FileError&) {
    return Text();
  }
  return cfg.CfgStr(u"SERVICEHOST", Text(), false);
}

Application::Application(ApplicationOptions options)
    : options_(std::move(options)),
      main_thread_(std::make_unique<QtMainThread>()),
      context_(std::make_unique<QObject>()) {
  // The main thread is registered before the engine starts, and dialogs are replaced only when the
  // options supply some.
  SetMainThread(main_thread_.get());
  if (options_.dialogs) SetScriptDialogs(options_.dialogs);
  InitScriptEngine();
  RegisterFunctionsModule();
  global_unit_.IsGlobalUnit = true;
  global_unit_.RunModules();
  manage_ = std::make_unique<TScriptManage>();
  // The order matters: flow_ holds references to manage_, tasks_ and icons_; functions_ needs
  // flow_; and the flow receives functions_ back only after it exists.
  flow_ = std::make_unique<DownloadFlow>(*manage_, tasks_, icons_);
  functions_ = std::make_unique<ScriptFunctions>(*flow_, cfg_, [this] { RequestClose(); });
  flow_->SetScriptFunctions(functions_.get());
  flow_->SetWindow(options_.window);
  methods_ = std::make_unique<PageMethods>(*this);
  send_ = std::make_unique<SendFlow>(*flow_);
  // Send scripts end in the send flow, which the download flow forwards to through this handler.
  flow_->SetSendScriptOver([this](TSendScript& script, bool by_user_stop) {
    send_->ScriptRunOver(script, by_user_stop);
  });
}

Application::~Application() {
  // Stopping happens first; manage_ and send_ are destroyed only after the wait, so no script
  // thread reports to a freed object.
  FormClose();
  // Sub-threads whose parent has ended are listed nowhere; they end too.
  TDoScript::StopAll();
  // Threads end by themselves once stopped, but their end is reported on
  // this thread, so the loop must run until they are gone.
  WaitForScripts(std::chrono::seconds(30));
  manage_.reset();
  send_.reset();
  // After the manager is gone, waits briefly for the remaining script objects to be freed before
  // the global unit and the main-thread hook are cleared.
  TDoScript::WaitAllFreed(std::chrono::seconds(5));
  SetGlobalUnit(nullptr);
  if (options_.dialogs) SetScriptDialogs(nullptr);
  main_thread_->Close();
  SetMainThread(nullptr);
}

void Application::Start() {
  caption_ = u"Loading... - " + options_.service_host;
  std::error_code ec;
  try {
    // If mod.lock cannot be read, mod_ keeps its default name and caption, and those are the
    // values published as _mod and _Caption.
    mod_ = ReadModLock(AppFile("data/mod.lock"));
  } catch (const std::exception& e) {
    startup_errors_.push_back(Utf8ToText(e.what()));
  }
  std::filesystem::create_directories(AppFile("data"), ec);
  // create_directories reports a failure through ec, so the check must follow the call.
  if (ec) startup_errors_.push_back(Utf8ToText("cannot create the data folder: " + ec.message()));
  try {
    EnsureIncludePathFile(AppFile("include_path.txt"));
  } catch (const std::exception& e) {
    startup_errors_.push_back(Utf8ToText(e.what()));
  }
  try {
    AddGlobalConstant(u"_version", u"integer", VersionNumber(AppVersion()));
  } catch (const std::exception& e) {
    startup_errors_.push_back(Utf8ToText(e.what()));
  }
  // These calls are not wrapped; AddGlobalConstant silently ignores a name that was already added.
  AddGlobalConstant(u"_mod", u"string", mod_.name);
  AddGlobalConstant(u"_Caption", u"string", mod_.caption);
  // Where the shipped scripts find the service pages, the send service and
  // the demo site; empty when no service host is set.
  AddGlobalConstant(u"_ServiceHost", u"string", options_.service_host);
  // Runs after the constants are added so do_init.dst can use them, and before the manager is
  // wired.
  RunInitialScript();
  for (Text& error : icons_.LoadIcons(AppFile("skin/icon"))) startup_errors_.push_back(error);
  WireScriptManage();
  try {
    cfg_.CfgLoad(DataPath() + u"cfg.ini");
  } catch (const std::exception& e) {
    startup_errors_.push_back(Utf8ToText(e.what()));
  }
  // No piece of an earlier run's send is left.
  send_->FormCreateCleanup();
}

// A linear search over the names already added; the first definition wins, for example a second
// "_mod" is ignored.
void Application::AddGlobalConstant(const Text& name, const Text& type, Variant value) {
  // A name already added keeps its first definition.
  for (const Text& added : constants_) {
    if (added == name) return;
  }
  constants_.push_back(name);
  global_unit_.AddConst(name, type, std::move(value));
}

void Application::RunInitialScript() {
  std::error_code ec;
  auto file = AppFile("app/do_init.dst");
  try {
    if (std::filesystem::is_regular_file(file, ec)) {
      // When the file is missing, Lines is left as it was and the unit is still set and compiled.
      global_unit_.Lines = DecodeTextFileBytes(ReadFileBytes(file));
    }
  } catch (const FileError& e) {
    startup_errors_.push_back(Utf8ToText(e.what()));
  }
  SetGlobalUnit(&global_unit_);
  // A compile error of the initial script is not reported; a run-time error
  // is, and start-up goes on.
  if (!global_unit_.Compile()) return;
  if (global_unit_.Execute() == TfsRunResult::kError) {
    // The report reads "app/do_init.dst: <message> (<position>)".
    startup_errors_.push_back(u"app/do_init.dst: " + global_unit_.ErrorMsg() + u" (" +
                              global_unit_.ErrorPos() + u")");
  }
}

void Application::WireScriptManage() {
  TScriptManage& manage = *manage_;
  manage.GlobalScripter = &global_unit_;
  // The list is read again on each request, so edits to include_path.txt take effect without a
  // restart.
  manage.OnIncludePath = [](std::vector<Text>& folders) { folders = IncludeFolders(); };
  manage.OnTraceLog = [this](TDoScript& sender, const Text& msg) {
    flow_->ScriptLog(sender, msg);
    if (OnLog) OnLog(sender, msg);
  };
  manage.OnRunOver = [this](TSScripter& sender, bool by_user_stop) {
    flow_->ScriptRunOver(sender, by_user_stop);
    if (OnScriptOver) OnScriptOver(sender, by_user_stop);
  };
  // Speed reports go only to the flow; no front-end hook follows them.
  manage.SetOnShowSpeed([this](TSScripter& sender, const Text& speed, double progress) {
    flow_->ScriptSpeed(sender, speed, progress);
  });
}

Text Application::SearchPageUrl() const {
  // Both addresses are built from the service host, the program version and the mod name; the two
  // differ only in the page.
  return ServicePageUrl(options_.service_host, u"search", AppVersion(), mod_.name);
}

Text Application::LogPageUrl() const {
  return ServicePageUrl(options_.service_host, u"log", AppVersion(), mod_.name);
}

void Application::FormClose() { flow_->FormClose(); }

void Application::RequestClose() {
  // The call is queued on context_, an object made on the main thread, so it may be requested from
  // a script thread and still runs on the main thread. With a window the close goes through its
  // handler; without one, FormClose is called directly.
  QMetaObject::invokeMethod(
      context_.get(),
      [this] {
        if (options_.window) {
          options_.window->CloseWindow();
        } else {
          FormClose();
        }
      },
      Qt::QueuedConnection);
}

bool Application::WaitForScripts(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Counts both the managed scripts and the live script threads, including sub-threads no manager
  // lists. Each pass serves events for up to 10 ms and sleeps 2 ms.
  while (manage_->ScriptCount() > 0 || TDoScript::LiveCount() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace leafcast
