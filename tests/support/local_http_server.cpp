/*
 * Runs a cpp-httplib server, plain or TLS, on a free loopback port. Start binds, serves on a
 * thread of its own, and waits until the server accepts; the destructor stops it and joins.
 */
#include "support/local_http_server.h"

#include <chrono>
#include <stdexcept>

namespace leafcast::testing {

LocalHttpServer::LocalHttpServer()
    : server_(std::make_unique<httplib::Server>()), scheme_("http") {}

LocalHttpServer::LocalHttpServer(const std::filesystem::path& certificate,
                                 const std::filesystem::path& private_key)
    : server_(std::make_unique<httplib::SSLServer>(certificate.c_str(), private_key.c_str())),
      scheme_("https") {}

LocalHttpServer::~LocalHttpServer() {
  // stop() must come before join, or listen_after_bind never returns.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void LocalHttpServer::Start() {
  if (!server_->is_valid()) throw std::runtime_error("the test server cannot start");
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("no free port on 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Binding alone does not mean the listen loop runs, so this polls each millisecond and gives up
  // after 60 seconds.
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > give_up)
      throw std::runtime_error("the server never listened");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string LocalHttpServer::BaseUrl() const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_);
}

Text LocalHttpServer::Url(std::string_view path) const {
  return Utf8ToText(BaseUrl() + std::string(path));
}

}  // namespace leafcast::testing
