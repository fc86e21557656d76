#pragma once

// The application without its widgets: the one start-up every front-end
// (the GUI, `leafcast run`, `leafcast script`, tests) goes through, and the
// objects it owns for the life of the program: the script engine's global
// unit, the script manager, the configuration store, the pictures, the task
// list and the download flow.
//
// Create it on the main thread once the QCoreApplication (or QApplication)
// exists and AppPath is set (--home); call Start, then run the event loop.
// Destroying it stops every script and waits for them (serving the loop
// meanwhile), so nothing runs on after it.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/fs_script.h"
#include "runtime/script_thread/script_manage.h"
#include "shell/app_window.h"
#include "shell/cfg.h"
#include "shell/download_flow.h"
#include "shell/icon_list.h"
#include "shell/page_methods.h"
#include "shell/script_functions.h"
#include "shell/send_flow.h"
#include "shell/startup_files.h"
#include "shell/task_list.h"

class QObject;

namespace leafcast {

class QtMainThread;
class ScriptDialogs;

struct ApplicationOptions {
  // HOST[:PORT] of the service pages.
  Text service_host;
  // The window around the shell; null for none (not owned).
  AppWindow* window = nullptr;
  // The dialogs behind alert and input; null keeps what is set (not owned).
  ScriptDialogs* dialogs = nullptr;
};

// The service host a front-end uses: `option` when it is not empty, else
// SERVICEHOST of data/cfg.ini, else empty (the built-in service).
Text ConfiguredServiceHost(const Text& option);

class Application {
 public:
  explicit Application(ApplicationOptions options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The start-up steps in order: folders, mod.lock, include_path.txt, the
  // constants _version, _mod and _Caption, app/do_init.dst in the global
  // unit, the pictures, the manager's events, cfg.ini, the page addresses.
  // A step that fails is reported in StartupErrors and the others still run
  // (a compile error of do_init.dst is not reported).
  void Start();
  const std::vector<Text>& StartupErrors() const { return startup_errors_; }

  // "Loading... - " + service host until the search page names the window.
  const Text& Caption() const { return caption_; }
  void SetCaption(Text caption) { caption_ = std::move(caption); }
  const Text& ServiceHost() const { return options_.service_host; }
  Text SearchPageUrl() const;
  Text LogPageUrl() const;
  const Text& ModName() const { return mod_.name; }
  const Text& ModCaption() const { return mod_.caption; }

  AppWindow* Window() const { return options_.window; }
  TCfg& Cfg() { return cfg_; }
  TaskList& Tasks() { return tasks_; }
  const IconList& Icons() const { return icons_; }
  TScriptManage& ScriptManage() { return *manage_; }
  DownloadFlow& Flow() { return *flow_; }
  PageMethods& Methods() { return *methods_; }
  SendFlow& Send() { return *send_; }
  TfsScript& GlobalUnit() { return global_unit_; }

  // Run after the flow has handled a script's end or log line, for
  // front-ends that follow scripts themselves (the terminal).
  std::function<void(TSScripter& sender, bool by_user_stop)> OnScriptOver;
  std::function<void(TDoScript& sender, const Text& msg)> OnLog;

  // The window's close: every script is asked to stop.
  void FormClose();
  // Posts a close of the window to the main thread (any thread).
  void RequestClose();

  // Serves the event loop until no script thread is left or `timeout` has
  // passed; true when none is left.
  bool WaitForScripts(std::chrono::milliseconds timeout);

 private:
  void AddGlobalConstant(const Text& name, const Text& type, Variant value);
  void RunInitialScript();
  void WireScriptManage();

  ApplicationOptions options_;
  std::unique_ptr<QtMainThread> main_thread_;
  std::unique_ptr<QObject> context_;
  TfsScript global_unit_;
  TCfg cfg_;
  IconList icons_;
  TaskList tasks_;
  std::unique_ptr<TScriptManage> manage_;
  std::unique_ptr<DownloadFlow> flow_;
  std::unique_ptr<ScriptFunctions> functions_;
  std::unique_ptr<PageMethods> methods_;
  std::unique_ptr<SendFlow> send_;
  ModLock mod_;
  Text caption_;
  std::vector<Text> startup_errors_;
  std::vector<Text> constants_;
};

}  // namespace leafcast
