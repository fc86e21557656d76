#pragma once

// File-name masks: "*" stands for any run of characters, "?" for exactly one.

#include "text/code_page.h"

namespace leafcast {

// True when the whole of `name` matches `mask`, case-sensitively. Runs in
// O(name * mask) at worst, whatever the number of stars.
bool WildcardMatch(TextView name, TextView mask);

}  // namespace leafcast
