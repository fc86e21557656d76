#pragma once

// The service host of the application commands: --service-host, else
// SERVICEHOST of data/cfg.ini, else the built-in service, started here.

#include <memory>

#include "service/builtin_service.h"
#include "text/code_page.h"

namespace leafcast::cli {

// Starts the built-in service into `service` when neither the option nor
// the setting names a host; keep `service` alive while the host is used.
// Returns the host, empty (with a message on standard error) when the
// built-in service cannot start.
Text ChooseServiceHost(std::unique_ptr<service::BuiltinService>& service);

}  // namespace leafcast::cli
