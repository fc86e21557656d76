#pragma once

// The service host a front-end gives the application: its --service-host
// option (`option`), else SERVICEHOST of data/cfg.ini, else the built-in service, which
// is started on `builtin` for it (and stops when `builtin` goes). With
// SENDLAN=-1 in data/cfg.ini the built-in service also lets the phone fetch
// sent files over the local network.

#include "service/builtin_service.h"
#include "text/code_page.h"

namespace leafcast {

// Empty (with the reason on standard error) when the built-in service
// cannot start.
Text ServiceHostFor(const Text& option, service::BuiltinService& builtin);

}  // namespace leafcast
