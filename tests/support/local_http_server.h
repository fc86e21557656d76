#pragma once

// A real HTTP server (cpp-httplib) on 127.0.0.1, on a free port, serving from
// a thread of its own until it is destroyed. Tests register their routes on
// server() and then Start() it; for replies no well-formed server would give,
// see raw_server.h.

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "text/code_page.h"

namespace leafcast::testing {

class LocalHttpServer {
 public:
  // Plain HTTP.
  LocalHttpServer();
  // HTTPS with the given PEM certificate and private key.
  LocalHttpServer(const std::filesystem::path& certificate,
                  const std::filesystem::path& private_key);
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;
  ~LocalHttpServer();

  // Routes go here before Start(): they are not to change while serving.
  httplib::Server& server() { return *server_; }

  // Binds a free port and returns once the server accepts connections.
  void Start();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" (or https), without a trailing "/".
  std::string BaseUrl() const;
  // BaseUrl() + `path`, as the program's text.
  Text Url(std::string_view path) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace leafcast::testing
