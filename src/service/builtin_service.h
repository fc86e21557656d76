#pragma once

// The built-in service: an HTTP server inside the program that makes it work
// with no outside service. It serves the search and log pages, the send
// service with its result pages, and a demo novel site that the shipped site
// scripts search and download from.
//
//   /quillbay/?ac=search&_v=VERSION&mod=MOD   search page
//   /quillbay/?ac=log&_v=VERSION&mod=MOD      log page
//   /quillbay/?ac=sites                       the do_ scripts a page may run (JSON)
//   /quillbay/?ac=send&moblie=1               a new send address (JSON)
//   /quillbay/send/ID                         the send steps (JSON answers)
//   /quillbay/?ac=sent&name=NAME              result page of a sent file
//   /quillbay/sent/NAME                       a sent file
//   /demo/                                    the demo novel site
//
// Requests are served by a fixed number of threads; more connections wait
// their turn instead of starting threads.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace leafcast::service {

class SendService;

struct ServiceOptions {
  std::string listen_host = "127.0.0.1";
  int port = 0;  // 0, or a port that is taken: any free port
  // Holds app/ (the scripts the site chooser lists) and sent/ (sent files).
  std::filesystem::path app_folder;
  int threads = 8;
  // Lets the phone fetch sent files over the local network: a second
  // listener on the LAN address that serves nothing but sent files, each
  // behind an unguessable token (/s/TOKEN); the result page shows that link
  // as a QR code. `lan_address` empty: the first IPv4 address of an
  // interface that is up and not loopback.
  bool lan_sharing = false;
  std::string lan_address;
};

class BuiltinService {
 public:
  BuiltinService();
  ~BuiltinService();
  BuiltinService(const BuiltinService&) = delete;
  BuiltinService& operator=(const BuiltinService&) = delete;

  // Starts serving and returns the service host, "127.0.0.1:PORT". Throws
  // std::runtime_error when no port can be bound or it was started before
  // (a stopped service is not restarted; make a new one).
  std::string Start(const ServiceOptions& options);

  // Stops serving and waits for the requests in progress. Safe to repeat.
  void Stop();

  bool IsRunning() const;
  // "HOST:PORT" while running; empty before Start.
  const std::string& Host() const;
  // "ADDRESS:PORT" of the local-network listener; empty when not sharing
  // or when it could not start (LanError says why; the service runs on).
  const std::string& LanHost() const;
  const std::string& LanError() const;
  int Port() const;

  SendService& Send();

  // The page addresses for a service host, the values put in as they are.
  static std::string SearchPageUrl(std::string_view host, std::string_view version,
                                   std::string_view mod);
  static std::string LogPageUrl(std::string_view host, std::string_view version,
                                std::string_view mod);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace leafcast::service
