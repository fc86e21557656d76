/*
 * Runs the built-in service alone. It parses --port, --listen and --lan into the service options,
 * starts the service and prints the addresses of its pages. It then blocks until SIGINT or
 * SIGTERM, stops the service and returns 0.
 */
#include "cli/serve_command.h"

#include <signal.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "leafcast_version.h"
#include "service/builtin_service.h"
#include "text/app_path.h"

namespace leafcast::cli {
namespace {

int Usage() {
  std::cerr << "Usage: leafcast serve [--port N] [--listen HOST] [--lan]\n";
  return 2;
}

}  // namespace

int RunServeCommand(int argc, char** argv) {
  service::ServiceOptions options;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--lan") {
      options.lan_sharing = true;
      continue;
    }
    // --port and --listen need a following value. Without one, like any unknown word, the command
    // line is a usage error with code 2.
    if ((arg == "--port" || arg == "--listen") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--listen") {
        options.listen_host = value;
        continue;
      }
      try {
        size_t used = 0;
        // The whole value must be a decimal number from 0 to 65535. "80x" leaves used at 2 and is
        // rejected, and a non-number throws and is rejected too.
        options.port = std::stoi(value, &used);
        if (used != value.size() || options.port < 0 || options.port > 65535) return Usage();
      } catch (const std::exception&) {
        return Usage();
      }
      continue;
    }
    return Usage();
  }

  // Wait for the signal here instead of letting it end the process, so the
  // service stops cleanly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // The signals are blocked before the service starts, so threads it creates inherit the mask and
  // only sigwait below receives them.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  service::BuiltinService service;
  std::string host;
  try {
    host = service.Start(options);
  } catch (const std::exception& e) {
    std::cerr << "serve: " << e.what() << "\n";
    return 1;
  }
  const std::string version = LEAFCAST_VERSION;
  std::cout << "Serving on " << host << "\n"
            << "  search page  " << service::BuiltinService::SearchPageUrl(host, version, "")
            << "\n"
            << "  log page     " << service::BuiltinService::LogPageUrl(host, version, "") << "\n"
            << "  demo site    http://" << host << "/demo/\n"
            << "  sent files   " << TextToUtf8(AppPath()) << "sent/\n";
  if (!service.LanHost().empty()) {
    std::cout << "  sent files on the local network: http://" << service.LanHost() << "/s/TOKEN\n";
  } else if (!service.LanError().empty()) {
    std::cout << "  no local network sharing: " << service.LanError() << "\n";
  }
  std::cout << "Press Ctrl-C to stop.\n" << std::flush;
  int received = 0;
  sigwait(&signals, &received);
  service.Stop();
  std::cout << "Stopped.\n";
  return 0;
}

}  // namespace leafcast::cli
