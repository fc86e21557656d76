#pragma once

// The pages of a test, served over real HTTP on 127.0.0.1: each path (and
// service action) answers with the HTML given for it, and pages may be set
// while the browser is loading others.

#include <QString>
#include <map>
#include <mutex>
#include <string>

#include "support/local_http_server.h"

namespace leafcast::testing {

class TestPages {
 public:
  TestPages() {
    http_.server().Get(
        R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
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
    http_.Start();
  }

  // `path` may end in "?ac=ACTION" to answer only that action there.
  void Serve(const std::string& path, const std::string& html) {
    std::lock_guard lock(mutex_);
    pages_[path] = html;
  }

  QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(http_.port()); }
  QString Origin() const { return QString::fromStdString(http_.BaseUrl()); }
  QString Url(const std::string& path) const { return Origin() + QString::fromStdString(path); }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> pages_;
  // Last, so that it stops before the pages go.
  LocalHttpServer http_;
};

}  // namespace leafcast::testing
