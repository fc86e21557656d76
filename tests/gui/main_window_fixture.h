#pragma once

// A main window over a started application in a fresh program folder, with
// the service pages served by a real server on 127.0.0.1. The pages record
// every page function the program calls on them in window.calls.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/main_window.h"
#include "gui/web_view.h"
#include "shell/application.h"
#include "support/temp_folder.h"
#include "test_pages.h"
#include "web_test_support.h"

namespace leafcast::testing {

// Records calls of the page functions the program uses, and offers
// attempt(f) to see a bridge call's result or exception.
inline std::string ServicePage(const std::string& title) {
  return "<html><head><title>" + title +
         "</title><script>"
         "window.calls = [];"
         "function recorder(name) { return function () {"
         " calls.push([name].concat(Array.prototype.slice.call(arguments))); }; }"
         "var dosearch = recorder('dosearch'), onlog = recorder('log'),"
         " onover = recorder('over'), hit = recorder('hit');"
         "function attempt(f) { try { var v = f(); return {type: typeof v, value: v}; }"
         " catch (e) { return {error: String(e.message)}; } }"
         "window.ready = true;"
         "</script></head><body style='margin:2px;font:12px sans-serif;background:#eef4fb'>" +
         title + "</body></html>";
}

// A page script that adds `count` rows and logs to its page.
inline constexpr char kSearchScript[] =
    "var _callbacklog = 'onlog';\n"
    "var _callbackrunover = 'onover';\n"
    "var n = parseInt(count);\n"
    "for (var i = 0; i < n; i++)\n"
    "  AddList('book', 'Book ' + i, 'about ' + i, 'http://127.0.0.1:1/book/' + i, 'demo');\n"
    "lg('added ' + n);\n"
    "var _return = [n, 'done'];\n";

// A download task that runs until the test writes END<task id> into the
// configuration.
inline constexpr char kGatedDownload[] = "while (_Cfg('END' + _TaskID) == '') sleep(20);\n";

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    server_.Serve("/quillbay/?ac=search", ServicePage("Search"));
    server_.Serve("/quillbay/?ac=log", ServicePage("Log"));
    home_.Write("app/do_search.dst", kSearchScript);
    home_.Write("app/down_demo.dst", kGatedDownload);
    QImage book(16, 14, QImage::Format_ARGB32);
    book.fill(QColor(0x2e, 0x7d, 0x32));
    std::filesystem::create_directories(home_ / "skin/icon");
    book.save(QString::fromStdString((home_ / "skin/icon/book.png").string()));
  }

  // Starts the application and the window; waits for both pages.
  void Start() {
    window_ = std::make_unique<MainWindow>();
    ApplicationOptions options;
    options.service_host = server_.Host().toStdU16String();
    options.window = window_.get();
    app_ = std::make_unique<Application>(std::move(options));
    app_->Start();
    window_->Attach(app_.get());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_TRUE(WaitForJs(Search(), "window.ready === true"));
    ASSERT_TRUE(WaitForJs(Log(), "window.ready === true"));
  }

  void TearDown() override {
    if (window_) window_->Detach();
    app_.reset();
    window_.reset();
  }

  WebView* Search() { return window_->search_view(); }
  WebView* Log() { return window_->log_view(); }
  TaskList& Tasks() { return app_->Tasks(); }
  const Text& State(int row) { return Tasks().Cell(kColState, row); }
  void EndTask(const Text& task_id) { app_->Cfg().CfgStr(u"END" + task_id, u"1", true); }

  void AddRows(int count) {
    for (int i = 0; i < count; ++i) {
      app_->Flow().AddListRow(u"book", QStringLiteral("Book %1").arg(i).toStdU16String(), u"demo",
                              QStringLiteral("http://127.0.0.1:1/b/%1").arg(i).toStdU16String(),
                              u"");
    }
  }

  TempFolder home_;
  TestPages server_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Application> app_;
};

}  // namespace leafcast::testing
