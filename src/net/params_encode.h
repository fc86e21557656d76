#pragma once

// Percent-encoding of the characters a URL may not carry as they are.

#include "text/code_page.h"

namespace leafcast {

// Every character outside printable ASCII, and the space and " < > \ ^ ` { | },
// becomes %XX per UTF-8 byte (upper-case hex). Everything else, including "%"
// of escapes already present and the URL's delimiters, stays as written.
Text ParamsEncode(TextView url);

}  // namespace leafcast
