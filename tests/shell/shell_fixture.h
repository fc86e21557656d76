#pragma once

// What the shell tests share: an event loop, a fresh program folder, a page
// that records the calls it gets, and an application started there.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/application.h"
#include "support/temp_folder.h"

namespace leafcast::testing {

// Serves the event loop until `done` or `timeout_ms` have passed.
inline bool ServeUntil(const std::function<bool()>& done, int timeout_ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeout_ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// A page that records every function call made on it.
class RecordingPage : public Page {
 public:
  void CallFunction(const std::u16string& name, const std::vector<PageValue>& args) override {
    calls.push_back({name, args});
  }
  void Navigate(const std::u16string& url) override { navigated.push_back(url); }
  void ShowHtml(const std::u16string& html) override { shown.push_back(html); }

  // The calls of one function.
  std::vector<PageCall> CallsOf(const std::u16string& name) const {
    std::vector<PageCall> found;
    for (const PageCall& call : calls) {
      if (call.function == name) found.push_back(call);
    }
    return found;
  }

  std::vector<PageCall> calls;
  std::vector<std::u16string> navigated;
  std::vector<std::u16string> shown;
};

// A window that records what the shell asks of it.
class RecordingWindow : public AppWindow {
 public:
  void CloseWindow() override { ++close_requests; }
  void OpenWithShell(const Text& target) override { opened.push_back(target); }
  std::shared_ptr<Page> SearchPage() override { return search_page; }
  void ShowMessage(const Text& text) override { messages.push_back(text); }
  void OpenSendDialog(const Text& file, bool auto_send) override {
    send_files.push_back(file);
    send_auto = auto_send;
  }

  int close_requests = 0;
  std::vector<Text> opened;
  std::vector<Text> messages;
  std::vector<Text> send_files;
  bool send_auto = true;
  std::shared_ptr<RecordingPage> search_page = std::make_shared<RecordingPage>();
};

class ShellTest : public ::testing::Test {
 protected:
  // Starts the application in the test's folder (write files first).
  Application& StartApp(Text service_host = u"127.0.0.1:8080") {
    ApplicationOptions options;
    options.service_host = std::move(service_host);
    options.window = &window_;
    app_ = std::make_unique<Application>(std::move(options));
    app_->Start();
    return *app_;
  }

  void TearDown() override { app_.reset(); }

  int argc_ = 1;
  char name_[9] = "leafcast";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication qt_{argc_, argv_};
  TempFolder home_;
  RecordingWindow window_;
  std::unique_ptr<Application> app_;
};

inline Text TextOf(const PageValue& value) {
  if (auto* text = std::get_if<std::u16string>(&value)) return *text;
  if (auto* integer = std::get_if<std::int64_t>(&value))
    return Utf8ToText(std::to_string(*integer));
  if (auto* boolean = std::get_if<bool>(&value)) return *boolean ? u"true" : u"false";
  return u"<none>";
}

}  // namespace leafcast::testing
