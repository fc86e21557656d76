#pragma once

// Options every command takes, set by main before the command runs.

#include "text/code_page.h"

namespace leafcast::cli {

// --service-host HOST[:PORT]; empty when not given.
void SetServiceHostOption(Text host);
const Text& ServiceHostOption();

}  // namespace leafcast::cli
