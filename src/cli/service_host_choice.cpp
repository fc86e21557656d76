/*
 * Picks the host the application commands talk to, starting the built-in service only when neither
 * the option nor the setting names one, and hands that service's ownership to the caller.
 */
#include "cli/service_host_choice.h"

#include <iostream>

#include "cli/global_options.h"
#include "shell/application.h"
#include "text/app_path.h"

namespace leafcast::cli {

Text ChooseServiceHost(std::unique_ptr<service::BuiltinService>& service) {
  Text host = ConfiguredServiceHost(ServiceHostOption());
  if (!host.empty()) return host;
  service = std::make_unique<service::BuiltinService>();
  service::ServiceOptions options;
  options.app_folder = TextToPath(AppPath());
  try {
    return Utf8ToText(service->Start(options));
  } catch (const std::exception& e) {
    std::cerr << "the built-in service cannot start: " << e.what() << '\n';
    // Dropped on failure, so the caller never holds a service that did not start.
    service.reset();
    return Text();
  }
}

}  // namespace leafcast::cli
