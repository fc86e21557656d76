#pragma once

// `leafcast gui`: the desktop application. Call with AppPath already set
// (--home); `service_host` is the --service-host option, empty for none.

#include "text/code_page.h"

namespace leafcast {

int RunGui(int argc, char** argv, const Text& service_host);

// Whether a desktop is there to show a window on.
bool HasDisplay();

}  // namespace leafcast
