#pragma once

// The service host a command gives the application: the --service-host
// option, else SERVICEHOST of data/cfg.ini, else the built-in service, which
// is started on `builtin` for it (and stops when `builtin` goes). With
// SENDLAN=-1 in data/cfg.ini the built-in service also lets the phone fetch
// sent files over the local network.

#include "service/builtin_service.h"
#include "text/code_page.h"

namespace leafcast::cli {

Text ServiceHostFor(service::BuiltinService& builtin);

}  // namespace leafcast::cli
