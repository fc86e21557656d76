#pragma once

// A cpp-httplib server on 127.0.0.1 for the ordinary HTTP cases.

#include <httplib.h>

#include <string>
#include <thread>

namespace leafcast::testing {

class LocalHttpServer {
 public:
  // Register routes on server() first, then Start().
  httplib::Server& server() { return server_; }

  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }

  ~LocalHttpServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::u16string Url(const std::string& path) const {
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    return std::u16string(url.begin(), url.end());
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace leafcast::testing
