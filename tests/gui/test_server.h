#pragma once

// A real HTTP server on 127.0.0.1 for the pages of a test: each path (and
// service action) serves the HTML given for it; it runs on its own thread
// until destroyed.

#include <httplib.h>

#include <QString>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace leafcast::testing {

class TestServer {
 public:
  TestServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no free port");
    server_.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      auto page = pages_.find(request.path);
      if (request.has_param("ac")) {
        auto action = pages_.find(request.path + "?ac=" + request.get_param_value("ac"));
        if (action != pages_.end()) page = action;
      }
      if (page == pages_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(page->second, "text/html; charset=utf-8");
    });
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;
  ~TestServer() {
    server_.stop();
    thread_.join();
  }

  // `path` may end in "?ac=ACTION" to answer only that action there.
  void Serve(const std::string& path, const std::string& html) {
    std::lock_guard lock(mutex_);
    pages_[path] = html;
  }

  int port() const { return port_; }
  QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  QString Origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  QString Url(const std::string& path) const { return Origin() + QString::fromStdString(path); }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::string> pages_;
  int port_ = 0;
};

}  // namespace leafcast::testing
