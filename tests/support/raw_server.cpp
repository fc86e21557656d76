/*
 * Loopback TCP test servers that deal in raw bytes. RawServer binds a kernel-chosen port, and its
 * accept thread starts one thread per connection to run the handler on a RawConnection. Requests
 * read through a connection are recorded under the server's mutex. The destructor sets stopping_,
 * shuts every socket down and wakes stalled handlers before joining. UnacceptingListener keeps a
 * full accept queue, and the free functions split a request into its request line, header lines
 * and body.
 */
#include "support/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace leafcast::testing {

std::string RawConnection::ReadRequest() {
  char buffer[64 * 1024];
  size_t head_end;
  // pending_ keeps bytes read past one request, so a pipelined next request is served by the next
  // call; a close before the blank line returns empty.
  while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return std::string();
    pending_.append(buffer, static_cast<size_t>(n));
  }
  head_end += 4;
  size_t length = 0;
  std::string head = pending_.substr(0, head_end);
  for (const std::string& line : HeaderLinesOf(head)) {
    // The last Content-Length line wins. Example: a 100-byte head with Content-Length: 5 gives a
    // 105-byte request, and later bytes stay pending.
    if (line.size() > 15 && strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
      length = std::strtoull(line.c_str() + 15, nullptr, 10);
    }
  }
  while (pending_.size() < head_end + length) {
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    pending_.append(buffer, static_cast<size_t>(n));
  }
  // If the peer closes before the whole body arrives, only what came is returned.
  std::string request = pending_.substr(0, std::min(pending_.size(), head_end + length));
  pending_.erase(0, request.size());
  server_.Record(request);
  return request;
}

bool RawConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test binary.
    ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void RawConnection::Stall(int ms) {
  std::unique_lock lock(server_.mutex_);
  server_.stop_cv_.wait_for(lock, std::chrono::milliseconds(ms),
                            [&] { return server_.stopping_.load(); });
}

// Only shuts the socket down; the descriptor stays in fds_ until the destructor closes it.
void RawConnection::Close() { shutdown(fd_, SHUT_RDWR); }

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listen_fd_, 64) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  socklen_t size = sizeof address;
  // Port 0 in the zeroed address lets the kernel choose a port, and getsockname reads the choice
  // back.
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

RawServer::~RawServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so AcceptLoop, which checks it under the same mutex, cannot add a
    // connection after this shutdown pass.
    stopping_ = true;
    for (int fd : fds_) shutdown(fd, SHUT_RDWR);
  }
  stop_cv_.notify_all();
  shutdown(listen_fd_, SHUT_RDWR);
  // The accept thread is joined first because it is the one that appends to threads_. Descriptors
  // are closed only after every handler has returned.
  accept_thread_.join();
  for (std::thread& t : threads_) t.join();
  for (int fd : fds_) close(fd);
  close(listen_fd_);
}

void RawServer::AcceptLoop() {
  while (true) {
    int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      close(fd);
      return;
    }
    ++connections_;
    fds_.push_back(fd);
    threads_.emplace_back([this, fd] {
      RawConnection connection(*this, fd);
      handler_(connection);
      // Ends the connection for the client even when the handler never called Close.
      shutdown(fd, SHUT_RDWR);
    });
  }
}

void RawServer::Record(const std::string& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
}

std::string RawServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> RawServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

UnacceptingListener::UnacceptingListener() {
  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listen_fd_, 0) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  socklen_t size = sizeof address;
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  // Fill the queue; later handshakes get no answer.
  for (int i = 0; i < 4; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers_.push_back(fd);
  }
  // The connects are non-blocking, so this pause gives their handshakes time to take the queue
  // before a test connects.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

UnacceptingListener::~UnacceptingListener() {
  for (int fd : fillers_) close(fd);
  close(listen_fd_);
}

std::string UnacceptingListener::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::vector<std::string> HeaderLinesOf(std::string_view request) {
  std::vector<std::string> lines;
  size_t start = request.find("\r\n");
  if (start == std::string_view::npos) return lines;
  start += 2;
  while (true) {
    size_t end = request.find("\r\n", start);
    // Stops at the blank line that ends the head, and a last line without CRLF is not returned.
    // Example: GET / HTTP/1.1, CRLF, Host: h, CRLF, CRLF gives one line, Host: h.
    if (end == std::string_view::npos || end == start) break;
    lines.emplace_back(request.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string RequestLineOf(std::string_view request) {
  return std::string(request.substr(0, request.find("\r\n")));
}

std::string BodyOf(std::string_view request) {
  size_t end = request.find("\r\n\r\n");
  return end == std::string_view::npos ? std::string() : std::string(request.substr(end + 4));
}

}  // namespace leafcast::testing
