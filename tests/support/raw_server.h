#pragma once

// A loopback TCP server for tests that must see the exact request bytes or
// answer with exactly the bytes they choose: broken, stalled or cut-off
// answers. A well-formed exchange is LocalHttpServer's.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace leafcast::testing {

class RawServer;

class RawConnection {
 public:
  RawConnection(RawServer& server, int fd) : server_(server), fd_(fd) {}

  // One request: the head through its blank line and a Content-Length body.
  // Empty when the peer closed first.
  std::string ReadRequest();
  // Sends all bytes; false when the peer is gone.
  bool Send(std::string_view bytes);
  // Waits until `ms` have passed or the server is being destroyed.
  void Stall(int ms);
  void Close();

 private:
  RawServer& server_;
  int fd_;
  std::string pending_;
};

class RawServer {
 public:
  using Handler = std::function<void(RawConnection&)>;

  // Serves each accepted connection with `handler` on a thread of its own.
  explicit RawServer(Handler handler);
  // Wakes stalled handlers, closes every connection and joins.
  ~RawServer();

  int Port() const { return port_; }
  std::string Url(std::string_view path = "/") const;
  // Every request read so far, in order.
  std::vector<std::string> Requests() const;
  int Connections() const { return connections_; }

 private:
  friend class RawConnection;
  void AcceptLoop();
  void Record(const std::string& request);

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;
  std::vector<std::string> requests_;
  std::vector<int> fds_;
  std::vector<std::thread> threads_;
  std::thread accept_thread_;
};

// A loopback port whose accept queue is full, so that a connect to it hangs
// until the client gives up: an unreachable host that needs no network.
class UnacceptingListener {
 public:
  UnacceptingListener();
  ~UnacceptingListener();
  std::string Url() const;

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// The header lines of a request head, without the request line.
std::vector<std::string> HeaderLinesOf(std::string_view request);
// The request line ("GET / HTTP/1.1").
std::string RequestLineOf(std::string_view request);
// The body after the blank line.
std::string BodyOf(std::string_view request);

}  // namespace leafcast::testing
