#include "cli/service_host.h"

#include <iostream>

#include "cli/global_options.h"
#include "shell/application.h"
#include "text/app_path.h"

namespace leafcast::cli {

Text ServiceHostFor(service::BuiltinService& builtin) {
  Text host = ConfiguredServiceHost(ServiceHostOption());
  if (!host.empty()) return host;
  service::ServiceOptions options;
  options.app_folder = TextToPath(AppPath());
  try {
    return Utf8ToText(builtin.Start(options));
  } catch (const std::exception& e) {
    // The program still runs; only what needs the service fails, visibly.
    std::cerr << "built-in service: " << e.what() << '\n';
    return {};
  }
}

}  // namespace leafcast::cli
